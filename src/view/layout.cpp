#include "view/layout.h"

#include <algorithm>

namespace view {

Viewport Viewport::fit(int width, int height)
{
    Viewport v;
    if (width <= 0 || height <= 0)
        return v;
    v.scale =
        std::min(static_cast<float>(width) / host::canvas_width, static_cast<float>(height) / host::canvas_height);
    v.offset_x = (static_cast<float>(width) - host::canvas_width * v.scale) / 2;
    v.offset_y = (static_cast<float>(height) - host::canvas_height * v.scale) / 2;
    return v;
}

CanvasRect canvas_rect(const host::Node& node)
{
    CanvasRect r{node.rect.x, node.rect.y, node.rect.w, node.rect.h};
    for (const host::Node* p = node.parent(); p; p = p->parent()) {
        r.x += p->rect.x;
        r.y += p->rect.y;
    }
    return r;
}

namespace {

// Tree order is drawing order, so collecting in tree order and reversing
// puts the topmost first. Hidden subtrees are skipped whole.
void collect(host::Node& node, float origin_x, float origin_y, float x, float y, std::vector<host::Node*>& out)
{
    if (!node.shown_self())
        return;
    const CanvasRect r{origin_x + node.rect.x, origin_y + node.rect.y, node.rect.w, node.rect.h};
    const bool inside = r.contains(x, y);
    if (inside)
        out.push_back(&node);
    // What a clipping node keeps from being drawn cannot be hit either.
    if (node.clips() && !inside)
        return;
    for (const auto& child : node.children())
        collect(*child, r.x, r.y, x, y, out);
}

} // namespace

std::vector<host::Node*> nodes_at(const host::Scene& scene, float x, float y)
{
    std::vector<host::Node*> out;
    collect(scene.root(), 0, 0, x, y, out);
    std::reverse(out.begin(), out.end());
    return out;
}

SceneHit hit_at(const host::Scene& scene, float x, float y)
{
    for (auto* node : nodes_at(scene, x, y)) {
        if (node->part<host::ButtonPart>())
            return {node, node};
        if (node->part<host::ImagePart>() || node->part<host::RawImagePart>() || node->part<host::QuadPart>()) {
            for (auto* up = node->parent(); up; up = up->parent())
                if (up->part<host::ButtonPart>())
                    return {node, up};
            return {node, nullptr};
        }
    }
    return {};
}

host::Node* button_at(const host::Scene& scene, float x, float y) { return hit_at(scene, x, y).button; }

namespace ad_layout {

CanvasRect banner(platform::BannerPosition position)
{
    constexpr float height = host::canvas_width * 50 / 320;
    if (position == platform::BannerPosition::bottom)
        return {0, host::canvas_height - height, host::canvas_width, height};
    return {0, 0, host::canvas_width, height};
}

CanvasRect banner_badge(const CanvasRect& banner) { return {banner.x + 24, banner.y + banner.h / 2 - 30, 80, 60}; }

CanvasRect banner_text(const CanvasRect& banner)
{
    const CanvasRect badge = banner_badge(banner);
    return {badge.x + badge.w + 24, banner.y, banner.w - badge.w - 96, banner.h};
}

CanvasRect fullscreen_panel() { return {140, 560, 800, 600}; }
CanvasRect countdown() { return {0, 1220, host::canvas_width, 100}; }
CanvasRect reward_caption() { return {0, 1330, host::canvas_width, 80}; }
CanvasRect close_button() { return {host::canvas_width - 182, 38, 144, 144}; }

} // namespace ad_layout

// The strip under the lowest buttons of every screen, where the scene's own
// notices show too: a notice there covers no title or button.
CanvasRect notice_box() { return {90, 1792, 900, 108}; }

} // namespace view
