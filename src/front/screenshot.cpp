#include "front/screenshot.h"

#include "front/png_write_behind.h"
#include "front/png_writer.h"
#include "front/renderer.h"
#include "host/host.h"

#include <SDL.h>

#include <memory>

namespace front {
namespace {

// A software renderer on a picture of our own needs no video driver, so
// this works the same with a display, without one, and in CI. Made again
// for another asset folder, resized for another size; null when it cannot
// be set up, with the reason in `why`.
Renderer* screenshot_renderer(const std::string& assets_dir, ScreenshotSize size, std::string& why)
{
    static std::unique_ptr<Renderer> renderer;
    static std::string assets;
    if (!renderer || assets != assets_dir) {
        renderer = std::make_unique<Renderer>(assets_dir, size.width, size.height);
        assets = assets_dir;
    } else {
        renderer->resize(size.width, size.height);
    }
    if (!renderer->surface()) {
        why = renderer->error();
        renderer.reset();
        return nullptr;
    }
    return renderer.get();
}

PngWriteBehind& write_behind()
{
    static PngWriteBehind writer;
    return writer;
}

platform::Result<Renderer*> drawn(host::Host& host, ScreenshotSize size)
{
    if (size.width <= 0 || size.height <= 0)
        return platform::error("a screenshot needs a positive width and height");
    std::string why;
    Renderer* renderer = screenshot_renderer(host.settings().assets_dir, size, why);
    if (!renderer)
        return platform::error(why);
    renderer->draw(host);
    return renderer;
}

} // namespace

platform::Status save_screenshot(host::Host& host, const std::string& png_path)
{
    return save_screenshot_at(host, png_path, ScreenshotSize{});
}

platform::Status save_screenshot_at(host::Host& host, const std::string& png_path, ScreenshotSize size)
{
    Renderer* renderer = ADDON_TRY(drawn(host, size));
    return renderer->save_png(png_path);
}

platform::Status take_screenshot(host::Host& host, const std::string& png_path)
{
    Renderer* renderer = ADDON_TRY(drawn(host, ScreenshotSize{}));
    // The picture as this frame drew it: the renderer draws the next one.
    SurfaceHandle picture = write_behind().copy(*renderer->surface());
    if (!picture)
        return platform::error("cannot write " + png_path + ": " + SDL_GetError());
    write_behind().start(std::move(picture), png_path);
    return {};
}

std::vector<platform::Status> screenshots_written(bool wait) { return write_behind().finished(wait); }

} // namespace front
