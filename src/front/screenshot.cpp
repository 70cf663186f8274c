#include "front/screenshot.h"

#include "front/renderer.h"
#include "host/host.h"

namespace front {

platform::Status save_screenshot(host::Host& host, const std::string& png_path)
{
    return save_screenshot_at(host, png_path, ScreenshotSize{});
}

platform::Status save_screenshot_at(host::Host& host, const std::string& png_path, ScreenshotSize size)
{
    if (size.width <= 0 || size.height <= 0)
        return platform::error("a screenshot needs a positive width and height");
    // A software renderer on a picture of our own needs no video driver, so
    // this works the same with a display, without one, and in CI.
    Renderer renderer(host.settings().assets_dir, size.width, size.height);
    if (!renderer.surface())
        return platform::error(renderer.error());
    renderer.draw(host);
    return renderer.save_png(png_path);
}

} // namespace front
