// The phone's picture gallery as a folder: GALLERY/ALBUM/NAME, written
// atomically. Names that would leave the album are refused.
#pragma once

#include "host/services/host_events.h"
#include "platform/gallery.h"
#include "platform/result.h"

#include <string>
#include <string_view>

namespace host {

class FolderGallery final : public platform::Gallery {
public:
    FolderGallery(std::string folder, HostEvents& events) : m_folder(std::move(folder)), m_events(events) {}

    // Records gallery-save ALBUM/NAME, or gallery-refused NAME with the reason returned.
    platform::Status save_image(std::span<const std::byte> bytes, std::string_view album,
                                std::string_view name) override;

    const std::string& folder() const { return m_folder; }
    void set_folder(std::string folder) { m_folder = std::move(folder); }

    // Whether this album or file name may be used, or why it is refused.
    // `what` is "album" or "file name", for the reason text.
    static platform::Status vet_name(std::string_view name, std::string_view what);

private:
    // The album's folder below the gallery, made if missing, never through a link.
    platform::Result<int> open_album(const std::string& album) const;

    std::string m_folder;
    HostEvents& m_events;
};

} // namespace host
