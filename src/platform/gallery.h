// The phone's picture gallery.
#pragma once

#include "platform/result.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class Gallery {
public:
    virtual ~Gallery() = default;
    // Saved as ALBUM/NAME, or why not (a refused name, a failed write).
    virtual Status save_image(std::span<const std::byte> bytes, std::string_view album, std::string_view name) = 0;
};

} // namespace platform
