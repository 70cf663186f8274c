/*
 * Paints one frame of the app on the page's canvas through calls into JavaScript. The painter
 * first asks whether anything to be seen has changed; if so, it builds the display list and lets a
 * Drawing visit the items in order. Drawing converts each item from the app's units to canvas
 * pixels, sets the clip when it differs from the last one, and makes one drawing call. The calls
 * are framed by a begin and an end, and the look that was drawn is kept for the next comparison.
 */
#include "page/canvas_painter.h"

#include "host/services/web/page_codes.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace page {
namespace {

namespace page_codes = host::web::page_codes;

// Each is a thin call into page.js, which keeps the canvas and the pictures.
EM_JS(int, addon_canvas_width, (), { return Module.addonPage.width(); });
EM_JS(int, addon_canvas_height, (), { return Module.addonPage.height(); });
EM_JS(int, addon_pictures_changed, (), { return Module.addonPage.takePicturesChanged() ? 1 : 0; });
EM_JS(void, addon_begin_frame, (), { Module.addonPage.beginFrame(); });
EM_JS(void, addon_end_frame, (), { Module.addonPage.endFrame(); });
EM_JS(void, addon_set_clip, (int on, float x, float y, float w, float h),
      { Module.addonPage.setClip(on, x, y, w, h); });
EM_JS(void, addon_box, (float x, float y, float w, float h, int r, int g, int b, int a),
      { Module.addonPage.box(x, y, w, h, r, g, b, a); });
EM_JS(void, addon_whole_box, (int r, int g, int b, int a), { Module.addonPage.wholeBox(r, g, b, a); });
// The drawing calls with many values hand page.js one object, by name.
// clang-format off
EM_JS(void, addon_picture,
      (const char* name, float x, float y, float w, float h, int r, int g, int b, int a, int fill, float amount), {
    Module.addonPage.picture({
        name: UTF8ToString(name), x: x, y: y, w: w, h: h, r: r, g: g, b: b, a: a, fill: fill, amount: amount});
});
EM_JS(void, addon_text,
      (const char* text, float x, float y, float w, float h, int pixels, int wrap, int r, int g, int b, int a,
       int align, int rtl), {
    Module.addonPage.text({
        text: UTF8ToString(text), x: x, y: y, w: w, h: h, pixels: pixels, wrap: wrap, r: r, g: g, b: b, a: a,
        align: align, rtl: rtl});
});
// clang-format on

// What the picture and text calls pass, by name on this side too: the only
// positional calls are the two below, each beside its list of names.
struct PictureCall {
    // Borrowed from the item's string. The page copies it with UTF8ToString during the call, so it
    // has to live only that long.
    const char* name;
    float x, y, w, h;
    int r, g, b, a;
    int fill;
    float amount;
};
void draw_picture(const PictureCall& c)
{
    // The order must match addon_picture's parameters: neighbours share a type, so two swapped
    // values would still compile.
    addon_picture(c.name, c.x, c.y, c.w, c.h, c.r, c.g, c.b, c.a, c.fill, c.amount);
}

struct TextCall {
    const char* text;
    float x, y, w, h;
    int pixels, wrap;
    int r, g, b, a;
    int align, rtl;
};
void draw_text(const TextCall& c)
{
    addon_text(c.text, c.x, c.y, c.w, c.h, c.pixels, c.wrap, c.r, c.g, c.b, c.a, c.align, c.rtl);
}

int fill_code(host::FillDirection direction)
{
    using page_codes::Fill;
    switch (direction) {
    case host::FillDirection::none: return static_cast<int>(Fill::none);
    case host::FillDirection::horizontal: return static_cast<int>(Fill::from_left);
    case host::FillDirection::vertical: return static_cast<int>(Fill::from_bottom);
    }
    // Reached only by a value that is none of the enumerators; it is drawn like a picture without
    // a fill.
    return static_cast<int>(Fill::none);
}

int align_code(host::Align align)
{
    using page_codes::Align;
    switch (align) {
    case host::Align::left: return static_cast<int>(Align::left);
    case host::Align::center: return static_cast<int>(Align::centre);
    case host::Align::right: return static_cast<int>(Align::right);
    }
    // A value outside the enumerators is centred.
    return static_cast<int>(Align::centre);
}

class Drawing {
public:
    explicit Drawing(const view::Viewport& view) : m_view(view) {}

    // Cut at the item's clip in whole pixels, as its edges are rounded.
    void clip(const view::Clip& wanted)
    {
        // Neighbouring items with the same clip send it once. The first item finds m_clip empty
        // and sends its own.
        if (m_clip && *m_clip == wanted)
            return;
        m_clip = wanted;
        if (wanted.area == view::DrawArea::whole_target) {
            addon_set_clip(0, 0, 0, 0, 0);
            return;
        }
        const auto& r = wanted.rect;
        // The edges are rounded, not the size, so clips that share an edge meet without a gap or
        // an overlap. Edges at 10.4 and 20.6 become 10 and 21, a width of 11, where the width 10.2
        // rounded alone would be 10.
        const float x0 = std::round(m_view.to_pixels_x(r.x)), y0 = std::round(m_view.to_pixels_y(r.y));
        const float x1 = std::round(m_view.to_pixels_x(r.x + r.w)), y1 = std::round(m_view.to_pixels_y(r.y + r.h));
        addon_set_clip(1, x0, y0, x1 - x0, y1 - y0);
    }

    void operator()(const view::BoxItem& item)
    {
        clip(item.clip);
        // The whole target: the canvas and the page's bars beside it.
        if (item.extent == view::BoxExtent::whole_target) {
            // Leaves before item.rect is read: a box over the whole target needs only its colour.
            addon_whole_box(item.color.r, item.color.g, item.color.b, item.color.a);
            return;
        }
        const auto& r = item.rect;
        addon_box(m_view.to_pixels_x(r.x), m_view.to_pixels_y(r.y), r.w * m_view.scale, r.h * m_view.scale,
                  item.color.r, item.color.g, item.color.b, item.color.a);
    }

    void operator()(const view::PictureItem& item)
    {
        clip(item.clip);
        const auto& r = item.rect;
        // The fields are named in the order PictureCall declares them, as C++ demands of
        // designated initialisers.
        draw_picture({.name = item.picture.c_str(),
                      .x = m_view.to_pixels_x(r.x),
                      .y = m_view.to_pixels_y(r.y),
                      .w = r.w * m_view.scale,
                      .h = r.h * m_view.scale,
                      .r = item.tint.r,
                      .g = item.tint.g,
                      .b = item.tint.b,
                      .a = item.tint.a,
                      .fill = fill_code(item.fill_direction),
                      .amount = item.fill});
    }

    void operator()(const view::TextItem& item)
    {
        clip(item.clip);
        const auto& r = item.box;
        // At least 1, so small text on a small canvas does not ask for size 0: 12 at scale 0.03 is
        // 0.36, which rounds to 0 and is raised to 1.
        const int pixels = std::max(1, static_cast<int>(std::lround(item.size * m_view.scale)));
        // Rounded down so that lines get no more than the box has: 100.9 pixels give 100. A
        // negative width gives 0.
        const int wrap = std::max(0, static_cast<int>(std::floor(r.w * m_view.scale)));
        draw_text({.text = item.text.c_str(),
                   .x = m_view.to_pixels_x(r.x),
                   .y = m_view.to_pixels_y(r.y),
                   .w = r.w * m_view.scale,
                   .h = r.h * m_view.scale,
                   .pixels = pixels,
                   .wrap = wrap,
                   .r = item.color.r,
                   .g = item.color.g,
                   .b = item.color.b,
                   .a = item.color.a,
                   .align = align_code(item.align),
                   .rtl = item.direction == view::TextDirection::right_to_left ? 1 : 0});
    }

private:
    view::Viewport m_view;
    // What the canvas is cut to now; nothing before the first item.
    std::optional<view::Clip> m_clip;
};

} // namespace

bool CanvasPainter::paint(host::Host& host, const view::DisplayExtras& extras)
{
    // A picture that finished loading is drawn although nothing in the
    // app moved.
    if (addon_pictures_changed() != 0)
        m_skip.forget();
    // Read once, so that the comparison and the viewport work with the same size.
    const int width = addon_canvas_width(), height = addon_canvas_height();
    auto look = view::FrameLook::of(host, extras, width, height);
    // Asked before the list is built: an unchanged frame costs neither a list nor a drawing call,
    // and m_drawn stays as it is.
    if (!m_skip.needs_drawing(look))
        return false;
    const view::DisplayList list = view::build_display_list(host, extras);
    // Made anew for each frame, so the first item sends its clip whatever the last frame left set.
    Drawing drawing(view::Viewport::fit(width, height));
    addon_begin_frame();
    // List order is painting order: later items cover earlier ones. Each kind of item needs an
    // operator() in Drawing, or std::visit does not compile.
    for (const auto& item : list.items)
        std::visit(drawing, item);
    addon_end_frame();
    // Recorded only once the frame is finished; look is moved from here and must not be used
    // below.
    m_skip.drawn(std::move(look));
    ++m_drawn;
    return true;
}

} // namespace page
