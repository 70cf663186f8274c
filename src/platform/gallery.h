// The phone's picture gallery.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct GalleryResult {
    bool saved = false;
    std::string reason; // why not, when not saved
};

class Gallery {
public:
    virtual ~Gallery() = default;
    virtual GalleryResult save_image(std::span<const std::byte> bytes, std::string_view album,
                                     std::string_view name) = 0;
};

} // namespace platform
