// Drawing the current frame of a host's scene to a PNG without a window, for
// scripts and the tour. One renderer draws every screenshot of the process,
// so its fonts, pictures and texts are made once, not once a picture.
#pragma once

#include "platform/result.h"

#include <string>
#include <vector>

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

// Draws the frame now and writes it behind, while the caller runs on: an
// error here when it cannot be drawn; the write's own from
// screenshots_written().
platform::Status take_screenshot(host::Host& host, const std::string& png_path);
// The outcome of each write taken since the last call, in the order taken:
// every one when `wait`, else those up to the first still under way.
std::vector<platform::Status> screenshots_written(bool wait);

} // namespace front
