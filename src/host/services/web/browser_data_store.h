// The app's private storage in the browser: the page's files, kept in
// IndexedDB after every write so that a closed tab loses nothing written.
#pragma once

#include "host/services/file_store.h"
#include "platform/files.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace host::web {

class BrowserDataStore final : public platform::Files {
public:
    explicit BrowserDataStore(FileStore& files) : m_files(files) {}

    std::string join(std::string_view folder, std::string_view name) const override
    {
        return m_files.join(folder, name);
    }
    bool exists(std::string_view path) const override { return m_files.exists(path); }
    // As FileStore writes it, then saved to IndexedDB (in the background,
    // one save at a time).
    void write_all(std::string_view path, std::span<const std::byte> bytes) override;

private:
    FileStore& m_files;
};

} // namespace host::web
