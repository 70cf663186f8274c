// The app's private storage on the desktop: plain files, every write an
// atomic replacement (a temporary file beside the target, then rename), so a
// failed write never leaves a truncated file or loses the earlier copy.
#pragma once

#include "host/services/host_events.h"
#include "platform/files.h"
#include "platform/result.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace host {

// Writes the bytes to a temporary file in the target's folder and renames it
// over the target. On failure the error is the cause alone ("No space left
// on device"), the target is untouched and the temporary is gone.
// Temporaries that writers killed before their rename left in the folder
// (their process is gone, their lock free) are removed first.
platform::Status write_file_atomically(const std::string& path, std::span<const std::byte> bytes);
// The same for NAME in an open folder, which is never left through a link:
// a link at NAME is replaced, not followed.
platform::Status write_file_in(int folder_fd, const std::string& name, std::span<const std::byte> bytes);

class FileStore final : public platform::Files {
public:
    explicit FileStore(HostEvents& events) : m_events(events) {}

    std::string join(std::string_view folder, std::string_view name) const override;
    // A regular file (or anything but a folder) that this process may read.
    bool exists(std::string_view path) const override;
    // Records file-written PATH on success; throws platform::FileError
    // "Cannot write PATH: CAUSE" on failure.
    void write_all(std::string_view path, std::span<const std::byte> bytes) override;

private:
    HostEvents& m_events;
};

} // namespace host
