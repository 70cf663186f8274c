/*
 * Vets the album and file name, then offers the picture's bytes as a browser download under the
 * file name alone; the album appears only in the event and the log.
 */
#include "host/services/web/browser_gallery.h"

#include "host/services/folder_gallery.h"
#include "host/services/web/browser_downloads.h"
#include "platform/log.h"

#include <string>

namespace host::web {

platform::Status BrowserGallery::save_image(std::span<const std::byte> bytes, std::string_view album,
                                            std::string_view name)
{
    // The album is vetted first, so a bad album hides a bad name, yet the event records the name.
    for (const auto& [text, what] : {std::pair{album, "album"}, std::pair{name, "file name"}})
        if (auto vetted = FolderGallery::vet_name(text, what); !vetted) {
            m_events.record("gallery-refused", name);
            return vetted;
        }
    const std::string saved = std::string(album) + "/" + std::string(name);
    m_events.record("gallery-save", saved);
    offer_download(bytes, name, download_type(name));
    platform::log_message("gallery picture " + saved + " offered as the download " + std::string(name));
    return {};
}

} // namespace host::web
