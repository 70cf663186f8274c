// The phone's gallery in the browser: the browser's downloads. A picture is
// offered under its own name, straight from the app's bytes; the names are
// vetted as the folder gallery vets them.
#pragma once

#include "host/services/host_events.h"
#include "platform/gallery.h"
#include "platform/result.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace host::web {

class BrowserGallery final : public platform::Gallery {
public:
    explicit BrowserGallery(HostEvents& events) : m_events(events) {}

    // Records gallery-save ALBUM/NAME, or gallery-refused NAME with the reason returned.
    platform::Status save_image(std::span<const std::byte> bytes, std::string_view album,
                                std::string_view name) override;

private:
    HostEvents& m_events;
};

} // namespace host::web
