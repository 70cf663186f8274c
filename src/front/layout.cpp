/*
 * Fits the canvas to a target's pixels and finds what lies under a canvas point. nodes_at lists
 * the shown nodes there topmost first; hit_at picks from that list the node that takes the
 * pointer, and button_at keeps just its button.
 */
#include "front/layout.h"

#include <algorithm>

namespace front {

Viewport Viewport::fit(int width, int height)
{
    Viewport v;
    if (width <= 0 || height <= 0)
        return v;
    // The smaller ratio lets the whole canvas fit; the offsets split the room left on the other
    // axis evenly.
    v.scale = std::min(static_cast<float>(width) / canvas_width, static_cast<float>(height) / canvas_height);
    v.offset_x = (static_cast<float>(width) - canvas_width * v.scale) / 2;
    v.offset_y = (static_cast<float>(height) - canvas_height * v.scale) / 2;
    return v;
}

CanvasRect canvas_rect(const host::Node& node)
{
    CanvasRect r{node.rect.x, node.rect.y, node.rect.w, node.rect.h};
    // Positions are relative to the parent, so those of the ancestors are added; the size stays
    // the node's own.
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
    if (r.contains(x, y))
        out.push_back(&node);
    // Children are tried even when this node misses the point, since they may reach outside its
    // rectangle.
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
        if (node->button_part())
            return {node, node};
        // A picture ends the search, so an unrelated button beneath it is not reached; the nearest
        // button among its ancestors takes the press.
        if (node->image_part() || node->raw_image_part() || node->quad_part()) {
            for (auto* up = node->parent(); up; up = up->parent())
                if (up->button_part())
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
    constexpr float height = canvas_width * 50 / 320;
    if (position == platform::BannerPosition::bottom)
        return {0, canvas_height - height, canvas_width, height};
    return {0, 0, canvas_width, height};
}

// 170 less the width of 120 leaves 50 to the right edge, like the gap above.
CanvasRect close_button() { return {canvas_width - 170, 50, 120, 120}; }

} // namespace ad_layout

} // namespace front
