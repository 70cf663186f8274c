// Drawing the current frame of a host's scene to a PNG without a window, for
// scripts and the tour.
#pragma once

#include <string>

namespace host {
class Host;
}

namespace front {

struct ScreenshotSize {
    int width = 1080;
    int height = 1920;
};

// False with `error` set when the picture cannot be drawn or written.
bool save_screenshot(host::Host& host, const std::string& png_path, std::string& error);
// The same at another size; the portrait canvas is fitted into it.
bool save_screenshot_at(host::Host& host, const std::string& png_path, std::string& error, ScreenshotSize size);

} // namespace front
