#include "front/renderer.h"

#include "front/pixel_rows.h"
#include "front/png_writer.h"
#include "front/sdl_handles.h"
#include "front/wrapped_text.h"

#include "host/host.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>
#include <variant>

namespace front {
namespace {

constexpr const char* font_paths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

// Prepared texts and pictures not drawn for this many frames go once their
// cache has grown past its soft limit (a scrolled-away text, an old size).
constexpr std::uint64_t keep_frames = 120;
constexpr std::size_t text_cache_soft_limit = 400;
constexpr std::size_t picture_cache_soft_limit = 200;

SDL_Color to_sdl(view::Rgba c) { return {c.r, c.g, c.b, c.a}; }

// A picture as read from the asset folder, kept across resizes.
struct Source {
    SurfaceHandle pixels; // ARGB8888; null: the file could not be read
    bool opaque = false;
    // Every pixel the same (a backdrop, a swatch): drawn as a flat colour.
    bool uniform = false;
    Uint32 first_pixel = 0;
};

// A picture or a text made ready for one place on the target: already at
// its size in pixels and in its colour, so drawing it each frame is a plain
// copy (or an alpha blend), never a scaling or a colour change.
struct Prepared {
    TextureHandle texture;
    int width = 0, height = 0;
    bool opaque = false;
    std::uint64_t last_used = 0;
    // Of a text: each line's ink across, and the font's line down, in the
    // picture's pixels.
    std::vector<SDL_Rect> lines;
};

// Beyond this a prepared picture would take more memory than it is worth.
constexpr int largest_prepared_side = 4096;

bool all_same(const SDL_Surface* s)
{
    const Uint32 first = *static_cast<const Uint32*>(s->pixels);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if (row[x] != first)
                return false;
    }
    return true;
}

bool all_opaque(const SDL_Surface* s)
{
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & 0xFF000000u) != 0xFF000000u)
                return false;
    }
    return true;
}

// Reading a picture file once: its pixels and what drawing it needs to know.
Source read_source(const std::string& path)
{
    Source src;
    if (SurfaceHandle loaded{IMG_Load(path.c_str())}) {
        src.pixels.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (src.pixels && src.pixels->w > 0 && src.pixels->h > 0) {
            src.opaque = all_opaque(src.pixels.get());
            src.uniform = all_same(src.pixels.get());
            src.first_pixel = *static_cast<const Uint32*>(src.pixels->pixels);
        }
    }
    return src;
}

// The same off the main thread, for a PNG file only: the image library
// starts the decoder of another format on first use, which is not safe to
// do on two threads at once. Nothing for a file that is not a PNG, left to
// read_source() on the drawing thread.
std::optional<Source> read_png_source(const std::string& path)
{
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file)
        return Source{};
    if (!IMG_isPNG(file)) {
        SDL_RWclose(file);
        return std::nullopt;
    }
    SDL_RWclose(file);
    return read_source(path);
}

// Files decoded at once when a frame needs several new pictures: decoding
// them is most of a first frame's cost.
constexpr std::size_t picture_readers = 4;

// Multiplies the colour channels of an ARGB8888 surface by the tint.
void tint(SDL_Surface* s, SDL_Color c)
{
    if (c.r == 255 && c.g == 255 && c.b == 255)
        return;
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const Uint32 v = row[x];
            const Uint32 r = ((v >> 16) & 0xFF) * c.r / 255, g = ((v >> 8) & 0xFF) * c.g / 255,
                         b = (v & 0xFF) * c.b / 255;
            row[x] = (v & 0xFF000000u) | r << 16 | g << 8 | b;
        }
    }
}

// The lines of a wrapped text as it was drawn: one a font line down the
// picture, each as wide as the ink in it; lines without ink are left out.
std::vector<SDL_Rect> ink_lines(const SDL_Surface* s, int line_height)
{
    std::vector<SDL_Rect> lines;
    if (line_height <= 0 || s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s))
        return lines;
    const Uint32 alpha = s->format->Amask;
    for (int top = 0; top < s->h; top += line_height) {
        const int bottom = std::min(s->h, top + line_height);
        int left = s->w, right = -1;
        for (int y = top; y < bottom; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x)
                if (row[x] & alpha) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        }
        if (right >= left)
            lines.push_back({left, top, right - left + 1, bottom - top});
    }
    return lines;
}

template <class Map>
void forget_unused(Map& map, std::uint64_t frame, std::size_t soft_limit)
{
    if (map.size() <= soft_limit)
        return;
    std::erase_if(map, [frame](const auto& entry) { return entry.second.last_used + keep_frames < frame; });
}

} // namespace

// The font library, stopped once every font of the renderer is closed.
class FontLibrary {
public:
    FontLibrary() = default;
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    ~FontLibrary()
    {
        if (m_started)
            TTF_Quit();
    }
    bool start()
    {
        if (!m_started)
            m_started = TTF_Init() == 0;
        return m_started;
    }
    bool started() const { return m_started; }

private:
    bool m_started = false;
};

struct Renderer::Impl {
    // Members end in the reverse of this order: textures before their
    // renderer, the renderer before its target, fonts before the font library.
    FontLibrary ttf;
    std::string assets;
    std::string font_path;
    std::string error;

    SurfaceHandle target;
    RendererHandle sdl;
    view::Viewport viewport;
    SDL_Rect clip{0, 0, 0, 0};
    std::uint64_t frame = 0;

    std::unordered_map<std::string, Source> sources;
    std::unordered_map<std::string, Prepared> pictures;
    std::map<std::pair<int, view::TextDirection>, FontHandle> fonts;
    std::unordered_map<std::string, Prepared> texts;
    LabelLayout label_layout = LabelLayout::not_kept;
    std::vector<DrawnLabel> drawn_labels;

    // Textures belong to the software renderer of one target surface.
    void drop_size_bound()
    {
        pictures.clear();
        texts.clear();
        sdl.reset();
        target.reset();
    }

    void make_target(int width, int height)
    {
        drop_size_bound();
        width = std::max(width, 1);
        height = std::max(height, 1);
        target.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
        if (!target) {
            error = std::string("cannot make a picture to draw on: ") + SDL_GetError();
            return;
        }
        sdl.reset(SDL_CreateSoftwareRenderer(target.get()));
        if (!sdl) {
            error = std::string("cannot start the software renderer: ") + SDL_GetError();
            return;
        }
        viewport = view::Viewport::fit(width, height);
    }

    // --- pictures

    const Source& source(const std::string& name)
    {
        auto it = sources.find(name);
        if (it != sources.end())
            return it->second;
        return sources.emplace(name, read_source(source_path(name))).first->second;
    }

    std::string source_path(const std::string& name) const { return assets.empty() ? name : assets + "/" + name; }

    // Reads the pictures of the list not read yet, on a few threads at once;
    // what they draw is the same as read one by one on first use.
    void read_new_sources(const view::DisplayList& list)
    {
        std::vector<std::string> names;
        for (const view::DisplayItem& entry : list.items) {
            const auto* picture = std::get_if<view::PictureItem>(&entry);
            if (picture && !picture->picture.empty() && !sources.contains(picture->picture) &&
                std::find(names.begin(), names.end(), picture->picture) == names.end())
                names.push_back(picture->picture);
        }
        if (names.size() < 2)
            return;
        // The PNG decoder started here, once, before any thread uses it.
        if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
            return;
        std::vector<std::optional<Source>> read(names.size());
        std::atomic<std::size_t> next{0};
        // Nothing leaves a thread: a picture that failed there is read again
        // on first use.
        auto reader = [&] {
            for (std::size_t i; (i = next.fetch_add(1)) < names.size();) {
                try {
                    read[i] = read_png_source(source_path(names[i]));
                } catch (const std::exception&) {
                    read[i].reset();
                }
            }
        };
        // Threads of SDL's own: the error text SDL keeps for a thread (a
        // missing file sets one) is freed when it ends, not left behind.
        using Reader = decltype(reader);
        const auto run = [](void* data) -> int {
            (*static_cast<Reader*>(data))();
            return 0;
        };
        std::vector<SDL_Thread*> readers;
        readers.reserve(picture_readers);
        while (readers.size() + 1 < std::min(picture_readers, names.size())) {
            SDL_Thread* thread = SDL_CreateThread(run, "picture reader", &reader);
            // No thread to be had: the rest are read here.
            if (!thread)
                break;
            readers.push_back(thread);
        }
        reader();
        for (SDL_Thread* thread : readers)
            SDL_WaitThread(thread, nullptr);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (read[i])
                sources.emplace(names[i], std::move(*read[i]));
    }

    // The picture scaled (smoothly) to width x height pixels and tinted.
    const Prepared* prepared_picture(const std::string& name, int width, int height, SDL_Color c)
    {
        if (width <= 0 || height <= 0 || width > largest_prepared_side || height > largest_prepared_side)
            return nullptr;
        std::string key = std::to_string(width) + 'x' + std::to_string(height) + '|' + std::to_string(c.r) + ',' +
                          std::to_string(c.g) + ',' + std::to_string(c.b) + '|' + name;
        auto it = pictures.find(key);
        if (it == pictures.end()) {
            Prepared p;
            const Source& src = source(name);
            if (src.pixels) {
                SurfaceHandle ready{SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)};
                if (ready) {
                    SDL_Surface* from = src.pixels.get();
                    SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
                    const bool same = from->w == width && from->h == height;
                    if (same ? SDL_BlitSurface(from, nullptr, ready.get(), nullptr) != 0
                             : SDL_SoftStretchLinear(from, nullptr, ready.get(), nullptr) != 0)
                        SDL_BlitScaled(from, nullptr, ready.get(), nullptr);
                    tint(ready.get(), c);
                    // Opaque pictures are copied, not blended.
                    if (src.opaque)
                        if (SurfaceHandle rgb{SDL_ConvertSurfaceFormat(ready.get(), SDL_PIXELFORMAT_RGB888, 0)})
                            ready = std::move(rgb);
                    p.texture.reset(SDL_CreateTextureFromSurface(sdl.get(), ready.get()));
                    p.width = width;
                    p.height = height;
                    p.opaque = src.opaque;
                }
            }
            it = pictures.emplace(std::move(key), std::move(p)).first;
        }
        it->second.last_used = frame;
        return &it->second;
    }

    // --- geometry

    SDL_FRect to_pixels(const view::CanvasRect& r) const
    {
        return {viewport.to_pixels_x(r.x), viewport.to_pixels_y(r.y), r.w * viewport.scale, r.h * viewport.scale};
    }

    // Whole pixels of a canvas rectangle: its edges rounded, as pictures are.
    SDL_Rect pixel_box(const view::CanvasRect& r) const
    {
        const int x0 = static_cast<int>(std::lround(viewport.to_pixels_x(r.x)));
        const int y0 = static_cast<int>(std::lround(viewport.to_pixels_y(r.y)));
        const int x1 = static_cast<int>(std::lround(viewport.to_pixels_x(r.x + r.w)));
        const int y1 = static_cast<int>(std::lround(viewport.to_pixels_y(r.y + r.h)));
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // Flat colours are written straight into the picture, row by row: the
    // software renderer's own fill is several times slower than this, and
    // most of a frame is flat colour. Queued drawing is flushed first, so
    // the order of drawing stays.
    void solid(const SDL_Rect& want, SDL_Color c)
    {
        SDL_Rect r;
        if (c.a == 0 || !SDL_IntersectRect(&want, &clip, &r))
            return;
        SDL_RenderFlush(sdl.get());
        const Uint32 colour = SDL_MapRGB(target->format, c.r, c.g, c.b);
        auto* base = static_cast<Uint8*>(target->pixels);
        for (int y = r.y; y < r.y + r.h; ++y)
            blend_row(reinterpret_cast<Uint32*>(base + y * target->pitch) + r.x, r.w, colour, c.a);
    }

    void fill(const view::CanvasRect& r, SDL_Color c)
    {
        if (r.w > 0 && r.h > 0)
            solid(pixel_box(r), c);
    }

    void set_clip(const SDL_Rect& r)
    {
        clip = r;
        SDL_RenderSetClipRect(sdl.get(), &clip);
    }

    // A picture (or, without one, a flat colour) tinted by the colour; with a
    // fill direction only the filled share of it, from the left or the bottom.
    void image(const view::CanvasRect& r, const std::string& name, view::Rgba color, host::FillDirection direction,
               float amount)
    {
        view::CanvasRect dst = r;
        float share_w = 1, share_h = 1;
        amount = std::clamp(amount, 0.0f, 1.0f);
        if (direction == host::FillDirection::horizontal) {
            dst.w = r.w * amount;
            share_w = amount;
        } else if (direction == host::FillDirection::vertical) {
            dst.h = r.h * amount;
            dst.y = r.y + r.h - dst.h;
            share_h = amount;
        }
        if (dst.w <= 0 || dst.h <= 0)
            return;
        const SDL_Color c = to_sdl(color);
        const Source* from = name.empty() ? nullptr : &source(name);
        if (!from || !from->pixels) {
            fill(dst, c);
            return;
        }
        if (from->uniform) {
            const Uint32 v = from->first_pixel;
            auto times = [](Uint32 channel, Uint8 by) { return static_cast<Uint8>(channel * by / 255); };
            fill(dst,
                 {times(v >> 16 & 0xFF, c.r), times(v >> 8 & 0xFF, c.g), times(v & 0xFF, c.b), times(v >> 24, c.a)});
            return;
        }
        if (c.a == 0)
            return;
        // Whole pixels: the prepared picture is exactly the box's size.
        const SDL_Rect box = pixel_box(r);
        const int x0 = box.x, y0 = box.y;
        const Prepared* p = prepared_picture(name, box.w, box.h, c);
        if (!p || !p->texture)
            return;
        const int shown_w = static_cast<int>(std::lround(p->width * share_w));
        const int shown_h = static_cast<int>(std::lround(p->height * share_h));
        if (shown_w <= 0 || shown_h <= 0)
            return;
        // A fill shows the left or the bottom share of the picture, uncut.
        const SDL_Rect src{0, p->height - shown_h, shown_w, shown_h};
        const SDL_Rect out{x0, y0 + p->height - shown_h, shown_w, shown_h};
        SDL_SetTextureAlphaMod(p->texture.get(), c.a);
        SDL_SetTextureBlendMode(p->texture.get(), p->opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(sdl.get(), p->texture.get(), &src, &out);
    }

    // --- text

    // The font library lays a right-to-left text out glyph by glyph from the
    // right and does no bidirectional reordering, so a number in Arabic
    // ("15") would read backwards; each run of digits is turned round first,
    // so that it reads left to right once laid out.
    static std::string with_number_runs_reversed(const std::string& text)
    {
        std::string out = text;
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        for (std::size_t i = 0; i < out.size();) {
            if (!digit(out[i])) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < out.size() && digit(out[end]))
                ++end;
            std::reverse(out.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
        return out;
    }

    TTF_Font* font(int pixels, view::TextDirection direction)
    {
        if (!ttf.started())
            return nullptr;
        const auto key = std::make_pair(pixels, direction);
        auto it = fonts.find(key);
        if (it != fonts.end())
            return it->second.get();
        FontHandle f{TTF_OpenFont(font_path.c_str(), pixels)};
        if (f && direction == view::TextDirection::right_to_left) {
            // Shaped joining forms, glyphs laid out right to left.
            TTF_SetFontScriptName(f.get(), "Arab");
            TTF_SetFontDirection(f.get(), TTF_DIRECTION_RTL);
        }
        return fonts.emplace(key, std::move(f)).first->second.get();
    }

    const Prepared* text_texture(const std::string& text, int pixels, int wrap, host::Align align,
                                 view::TextDirection direction, SDL_Color c)
    {
        std::string key = std::to_string(pixels) + '|' + std::to_string(wrap) + '|' +
                          std::to_string(static_cast<int>(align)) + '|' +
                          (direction == view::TextDirection::right_to_left ? 'r' : 'l') + '|' + std::to_string(c.r) +
                          ',' + std::to_string(c.g) + ',' + std::to_string(c.b) + '|' + text;
        auto it = texts.find(key);
        if (it == texts.end()) {
            Prepared entry;
            if (TTF_Font* f = font(pixels, direction)) {
                TTF_SetFontWrappedAlign(f, align == host::Align::left    ? TTF_WRAPPED_ALIGN_LEFT
                                           : align == host::Align::right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                         : TTF_WRAPPED_ALIGN_CENTER);
                // In its colour: drawing it is then a plain alpha blend.
                const SDL_Color opaque{c.r, c.g, c.b, 255};
                const bool rtl = direction == view::TextDirection::right_to_left;
                SurfaceHandle s{render_wrapped(f, rtl ? with_number_runs_reversed(text) : text, opaque, wrap, rtl)};
                if (s) {
                    entry.width = s->w;
                    entry.height = s->h;
                    entry.lines = ink_lines(s.get(), TTF_FontLineSkip(f));
                    entry.texture.reset(SDL_CreateTextureFromSurface(sdl.get(), s.get()));
                    if (entry.texture)
                        SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
                }
            }
            it = texts.emplace(std::move(key), std::move(entry)).first;
        }
        it->second.last_used = frame;
        return &it->second;
    }

    // A text drawn: its prepared picture and where its top-left corner went.
    struct PlacedText {
        const Prepared* text = nullptr;
        int x = 0, y = 0;
    };

    PlacedText text(const view::TextItem& run)
    {
        const view::CanvasRect& r = run.box;
        const std::string& value = run.text;
        const float size = run.size;
        const host::Align align = run.align;
        const view::TextDirection direction = run.direction;
        if (value.empty() || size <= 0)
            return {};
        const SDL_Color c = to_sdl(run.color);
        if (c.a == 0)
            return {};
        const int pixels = std::max(1, static_cast<int>(std::lround(size * viewport.scale)));
        // A box wider than any prepared picture wraps its text as if it were
        // that wide: its picture is as wide as the wrap.
        const int wrap = static_cast<int>(
            std::clamp(std::floor(r.w * viewport.scale), 0.0f, static_cast<float>(largest_prepared_side)));
        const Prepared* t = text_texture(value, pixels, wrap, align, direction, c);
        if (!t || !t->texture)
            return {};
        const SDL_FRect box = to_pixels(r);
        const float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
        float x = box.x;
        if (align == host::Align::center)
            x = box.x + (box.w - w) / 2;
        else if (align == host::Align::right)
            x = box.x + box.w - w;
        // Centred in its box; text taller than its box starts at the top, so
        // its beginning shows.
        const float y = h <= box.h ? box.y + (box.h - h) / 2 : box.y;
        SDL_SetTextureAlphaMod(t->texture.get(), c.a);
        const SDL_Rect out{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), t->width, t->height};
        SDL_RenderCopy(sdl.get(), t->texture.get(), nullptr, &out);
        return {t, out.x, out.y};
    }

    view::CanvasRect to_canvas(const SDL_Rect& p) const
    {
        return {viewport.to_canvas_x(static_cast<float>(p.x)), viewport.to_canvas_y(static_cast<float>(p.y)),
                static_cast<float>(p.w) / viewport.scale, static_cast<float>(p.h) / viewport.scale};
    }

    void keep_label(const view::TextItem& run, const PlacedText& placed)
    {
        DrawnLabel drawn{run.label, run.box, to_canvas(clip), {}};
        for (const SDL_Rect& line : placed.text->lines)
            drawn.lines.push_back(to_canvas({placed.x + line.x, placed.y + line.y, line.w, line.h}));
        drawn_labels.push_back(std::move(drawn));
    }

    // --- the list's items

    // Cuts drawing to the item's clip; false when none of the item could show.
    bool use_clip(const view::Clip& c)
    {
        const SDL_Rect want = c.area == view::DrawArea::whole_target ? SDL_Rect{0, 0, target->w, target->h}
                                                                     : pixel_box(c.rect);
        if (want.w <= 0 || want.h <= 0)
            return false;
        if (!SDL_RectEquals(&want, &clip))
            set_clip(want);
        return true;
    }

    void item(const view::BoxItem& box)
    {
        if (!use_clip(box.clip))
            return;
        if (box.extent == view::BoxExtent::whole_target)
            solid(clip, to_sdl(box.color));
        else
            fill(box.rect, to_sdl(box.color));
    }

    void item(const view::PictureItem& picture)
    {
        if (use_clip(picture.clip))
            image(picture.rect, picture.picture, picture.tint, picture.fill_direction, picture.fill);
    }

    void item(const view::TextItem& text_item)
    {
        if (!use_clip(text_item.clip))
            return;
        const PlacedText placed = text(text_item);
        if (label_layout == LabelLayout::kept && placed.text && !text_item.label.empty())
            keep_label(text_item, placed);
    }

    void draw(const view::DisplayList& list)
    {
        if (!sdl)
            return;
        ++frame;
        drawn_labels.clear();
        set_clip({0, 0, target->w, target->h});
        read_new_sources(list);
        for (const view::DisplayItem& entry : list.items)
            std::visit([this](const auto& it) { item(it); }, entry);
        SDL_RenderPresent(sdl.get());
        forget_unused(texts, frame, text_cache_soft_limit);
        forget_unused(pictures, frame, picture_cache_soft_limit);
    }
};

Renderer::Renderer(std::string assets_dir, int width, int height) : m_drawing(std::make_unique<Impl>())
{
    m_drawing->assets = std::move(assets_dir);
    for (const char* path : font_paths) {
        if (SDL_RWops* probe = SDL_RWFromFile(path, "rb")) {
            SDL_RWclose(probe);
            m_drawing->font_path = path;
            break;
        }
    }
    if (m_drawing->font_path.empty())
        m_drawing->error = "the DejaVu Sans font is not installed; texts are not drawn";
    else if (!m_drawing->ttf.start())
        m_drawing->error = std::string("cannot start the font library: ") + TTF_GetError();
    m_drawing->make_target(width, height);
}

Renderer::~Renderer() = default;

bool Renderer::ok() const { return m_drawing->error.empty(); }
const std::string& Renderer::error() const { return m_drawing->error; }

void Renderer::resize(int width, int height)
{
    if (m_drawing->target && m_drawing->target->w == width && m_drawing->target->h == height)
        return;
    m_drawing->make_target(width, height);
}

int Renderer::width() const { return m_drawing->target ? m_drawing->target->w : 0; }
int Renderer::height() const { return m_drawing->target ? m_drawing->target->h : 0; }

void Renderer::draw(host::Host& host, const view::DisplayExtras& extras)
{
    const auto paths = m_drawing->label_layout == LabelLayout::kept ? view::LabelPaths::named
                                                                    : view::LabelPaths::left_out;
    m_drawing->draw(view::build_display_list(host, extras, paths));
}

void Renderer::draw(const view::DisplayList& list) { m_drawing->draw(list); }
std::uint64_t Renderer::frames_drawn() const { return m_drawing->frame; }

void Renderer::set_label_layout(LabelLayout layout)
{
    m_drawing->label_layout = layout;
    m_drawing->drawn_labels.clear();
}

const std::vector<DrawnLabel>& Renderer::drawn_labels() const { return m_drawing->drawn_labels; }

view::Rgb Renderer::pixel(int x, int y) const
{
    const SDL_Surface* s = m_drawing->target.get();
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h)
        return {};
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    std::uint32_t value = 0;
    SDL_memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
    view::Rgb out;
    SDL_GetRGB(value, s->format, &out.r, &out.g, &out.b);
    return out;
}

platform::Status Renderer::save_png(const std::string& path) const
{
    if (!m_drawing->target)
        return platform::error(m_drawing->error.empty() ? "nothing was drawn" : m_drawing->error);
    return write_png(*m_drawing->target, path);
}

SDL_Surface* Renderer::surface() const { return m_drawing->target.get(); }

} // namespace front
