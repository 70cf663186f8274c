// Where things are on the screen: the 1080 x 1920 portrait canvas fitted into
// a target, node rectangles in canvas units, what lies under the pointer, and
// the places of the ad overlays. Drawing and input both go through this, so
// what is drawn is what is hit.
#pragma once

#include "host/runtime/node.h"
#include "host/runtime/scene.h"
#include "platform/ad_network.h"

#include <cstdint>
#include <vector>

namespace view {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A rectangle in canvas units, y downward.
struct CanvasRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    friend bool operator==(const CanvasRect&, const CanvasRect&) = default;
};

// The canvas scaled uniformly to fit a target of width x height pixels,
// centred, with bars on the two sides that do not match.
struct Viewport {
    float scale = 1;
    float offset_x = 0, offset_y = 0;

    static Viewport fit(int width, int height);
    float to_pixels_x(float canvas_x) const { return offset_x + canvas_x * scale; }
    float to_pixels_y(float canvas_y) const { return offset_y + canvas_y * scale; }
    float to_canvas_x(float pixel_x) const { return (pixel_x - offset_x) / scale; }
    float to_canvas_y(float pixel_y) const { return (pixel_y - offset_y) / scale; }
};

// The node's rectangle in canvas units: its own rect moved by every ancestor's
// top-left corner.
CanvasRect canvas_rect(const host::Node& node);

// Nodes shown in the hierarchy whose rectangle holds the point, the one drawn
// last (topmost) first.
std::vector<host::Node*> nodes_at(const host::Scene& scene, float x, float y);

// What a press at the point meets in the scene. The topmost shown node there
// that is a button or draws a picture or colour decides (`taker`); labels and
// bare nodes let the press through. A picture inside a button is its
// button's; a picture outside any button (a modal backdrop) holds the press
// back, so `button` is null while `taker` names the backdrop.
struct SceneHit {
    host::Node* taker = nullptr;
    host::Node* button = nullptr;
};
SceneHit hit_at(const host::Scene& scene, float x, float y);

// The button a press at the point is for (hit_at's button). Null: no button.
host::Node* button_at(const host::Scene& scene, float x, float y);

// Ad overlays, in canvas units.
namespace ad_layout {
inline constexpr Rgb banner_color{0xFF, 0xD5, 0x4A};
inline constexpr Rgb fullscreen_color{0x14, 0x17, 0x1F};
// A standard 320 x 50 banner across the full canvas width.
CanvasRect banner(platform::BannerPosition position);
// Inside the banner: the "Ad" badge at its left end, and its line of text.
CanvasRect banner_badge(const CanvasRect& banner);
CanvasRect banner_text(const CanvasRect& banner);
// A full-screen ad: the panel that names it, the countdown line below, the
// rewarded video's caption below that.
CanvasRect fullscreen_panel();
CanvasRect countdown();
CanvasRect reward_caption();
// The close button of a full-screen ad, in the top-right corner.
CanvasRect close_button();
} // namespace ad_layout

// The window's transient notice at the bottom ("Link copied to the clipboard").
CanvasRect notice_box();

} // namespace view
