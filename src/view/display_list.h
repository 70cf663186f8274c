// What one frame shows, as a list of things to draw in order and in canvas
// units: flat boxes, pictures (whole, or the filled share of a bar), text
// runs in their boxes, the pressed button's shade and the ad network's
// screens, made from a running host by the rules the desktop window draws
// by. A back end that draws the list in order shows that frame; two equal
// lists are the same picture, so a back end may skip drawing an unchanged one.
#pragma once

#include "host/runtime/node.h"
#include "view/layout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host {
class AdNetworkSim;
class Host;
} // namespace host

namespace view {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// The colour as the window draws it: each channel from 0..1 to 0..255, rounded.
Rgba to_rgba(platform::Color color);

// Where an item may draw: inside the canvas only (the scene, the banner),
// or over the bars beside it too (what owns the whole screen).
enum class DrawArea { canvas, whole_target };

enum class TextDirection { left_to_right, right_to_left };

inline bool same_rect(const CanvasRect& a, const CanvasRect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// What an item is cut to: a rectangle of the canvas (the canvas itself, or
// less inside a clipping node), or nothing but the target's own edges.
struct Clip {
    DrawArea area = DrawArea::canvas;
    // Canvas units; DrawArea::canvas only.
    CanvasRect rect{0, 0, host::canvas_width, host::canvas_height};
    friend bool operator==(const Clip& a, const Clip& b)
    {
        return a.area == b.area && (a.area == DrawArea::whole_target || same_rect(a.rect, b.rect));
    }
};

// Right to left when the text holds letters of the right-to-left script we
// lay out (Arabic, its supplement and presentation forms).
TextDirection text_direction(std::string_view text);

// How far a flat box reaches: its rectangle, or the whole target with the
// bars beside the canvas (what clears the screen or owns it).
enum class BoxExtent { rect, whole_target };

struct BoxItem {
    CanvasRect rect;
    Rgba color;
    Clip clip;
    BoxExtent extent = BoxExtent::rect;
    friend bool operator==(const BoxItem& a, const BoxItem& b)
    {
        return same_rect(a.rect, b.rect) && a.color == b.color && a.clip == b.clip && a.extent == b.extent;
    }
};

// An asset picture scaled to its rectangle, its colours multiplied by the
// tint. A bar (fill direction) shows only the filled share: the left part
// of the picture in the left part of the rectangle, or the bottom part in
// the bottom part. A picture that cannot be read is drawn as a box of its
// tint over that share.
struct PictureItem {
    CanvasRect rect;
    std::string picture;
    Rgba tint;
    host::FillDirection fill_direction = host::FillDirection::none;
    // 0..1, the share shown when there is a fill direction.
    float fill = 1;
    Clip clip;
    friend bool operator==(const PictureItem& a, const PictureItem& b)
    {
        return same_rect(a.rect, b.rect) && a.picture == b.picture && a.tint == b.tint &&
               a.fill_direction == b.fill_direction && a.fill == b.fill && a.clip == b.clip;
    }
};

// Text in its box: the font's size in canvas units, lines wrapped at the
// box's width and aligned in it, the block centred in the box vertically
// or, when taller than the box, starting at its top so that its beginning
// shows. Right-to-left text that asked for the left edge starts at the right.
struct TextItem {
    CanvasRect box;
    std::string text;
    float size = 0;
    Rgba color;
    host::Align align = host::Align::center;
    TextDirection direction = TextDirection::left_to_right;
    Clip clip;
    // Path of the scene's label node this text shows, when the list was
    // asked to name them; empty otherwise and for the front's own texts.
    std::string label;
    friend bool operator==(const TextItem& a, const TextItem& b)
    {
        return same_rect(a.box, b.box) && a.text == b.text && a.size == b.size && a.color == b.color &&
               a.align == b.align && a.direction == b.direction && a.clip == b.clip && a.label == b.label;
    }
};

using DisplayItem = std::variant<BoxItem, PictureItem, TextItem>;

// What the front adds to a frame beyond the app's own state.
struct DisplayExtras {
    // Path of the button the pointer is held down on: shaded darker.
    std::string pressed_button;
    // A short notice near the bottom ("Link copied to the clipboard").
    std::string notice;
    // The keyboard's focus: a ring drawn around this place, over everything.
    std::optional<CanvasRect> focus_ring = std::nullopt;

    friend bool operator==(const DisplayExtras&, const DisplayExtras&) = default;
};

// The whole seconds a full-screen ad's countdown shows ("Closes in 3 s"),
// rounded up; 0 once it is closing.
inline std::int64_t countdown_seconds(std::int64_t remaining_us)
{
    return remaining_us > 0 ? (remaining_us + 999'999) / 1'000'000 : 0;
}

// The words of the ad network's screens in the display language of this
// moment, for the picture and for what a screen reader says alike; empty
// where that screen or line is not shown.
struct AdWords {
    std::string badge, banner;      // the banner's, when one is displayed
    std::string title;              // a full-screen ad's
    std::string countdown, caption; // its countdown, and a rewarded video's caption while it runs
    std::string close;              // what its close button is called
};
AdWords ad_words(const host::Host& host, const host::AdNetworkSim& ads);

// Whether the scene's texts carry the path of their label node (for checks
// of what a screen shows); naming them costs a path per label.
enum class LabelPaths { left_out, named };

struct DisplayList {
    // The whole target first, in the screen's own flat background colour
    // (black behind a picture or with no scene), then the scene's shown
    // nodes in tree order (a clipping node's subtree cut to its rectangle),
    // the banner, a full-screen ad, the notice and the keyboard's focus ring.
    std::vector<DisplayItem> items;
    friend bool operator==(const DisplayList&, const DisplayList&) = default;
};

DisplayList build_display_list(host::Host& host, const DisplayExtras& extras = {},
                               LabelPaths label_paths = LabelPaths::left_out);

} // namespace view
