#include "front/screenshot.h"

#include "front/renderer.h"
#include "host/host.h"

namespace front {

bool save_screenshot(host::Host& host, const std::string& png_path, std::string& error)
{
    return save_screenshot_at(host, png_path, error, ScreenshotSize{});
}

bool save_screenshot_at(host::Host& host, const std::string& png_path, std::string& error, ScreenshotSize size)
{
    if (size.width <= 0 || size.height <= 0) {
        error = "a screenshot needs a positive width and height";
        return false;
    }
    // A software renderer on a picture of our own needs no video driver, so
    // this works the same with a display, without one, and in CI.
    Renderer renderer(host.settings().assets_dir, size.width, size.height);
    if (!renderer.surface()) {
        error = renderer.error();
        return false;
    }
    renderer.draw(host);
    return renderer.save_png(png_path, error);
}

} // namespace front
