// Drawing the current frame of a host's scene to a PNG without a window, for
// scripts and the tour.
#pragma once

#include "platform/result.h"

#include <string>

namespace host {
class Host;
}

namespace front {

struct ScreenshotSize {
    int width = 1080;
    int height = 1920;
};

// An error when the picture cannot be drawn or written.
platform::Status save_screenshot(host::Host& host, const std::string& png_path);
// The same at another size; the portrait canvas is fitted into it.
platform::Status save_screenshot_at(host::Host& host, const std::string& png_path, ScreenshotSize size);

} // namespace front
