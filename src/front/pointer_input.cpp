/*
 * Turns pointer events into clicks, drags and ad closing. pointer_down records what the press
 * could become, pointer_move may turn it into a drag, and pointer_up clicks or closes and then
 * clears the gesture. Nodes are remembered by path and looked up again when needed, so no node
 * pointer is held between events.
 */
#include "front/pointer_input.h"

#include "front/layout.h"
#include "host/host.h"

#include <cmath>

namespace front {
namespace {

bool fullscreen_ad(host::Host& host) { return host.ads().showing() != host::ShowingAd::none; }

bool on_banner(host::Host& host, float x, float y)
{
    return host.ads().banner_displayed() && ad_layout::banner(host.ads().banner_position()).contains(x, y);
}

} // namespace

void PointerInput::pointer_down(float x, float y)
{
    // A press that arrives without a release for the last one starts from a clean state.
    cancel();
    m_host.runtime().press_pointer();
    m_down = true;
    m_down_x = m_last_x = x;
    m_down_y = m_last_y = y;
    // Under a full-screen ad nothing of the scene is recorded, so this press can only close the
    // ad.
    if (fullscreen_ad(m_host)) {
        m_on_ad_close = ad_layout::close_button().contains(x, y);
        return;
    }
    // The banner lies over the scene: what is under it cannot be reached.
    if (on_banner(m_host, x, y))
        return;
    const auto* scene = m_host.runtime().scene();
    if (!scene)
        return;
    for (auto* node : nodes_at(*scene, x, y))
        m_drag_candidates.push_back(node->path());
    if (auto* button = button_at(*scene, x, y))
        m_pressed = button->path();
}

void PointerInput::pointer_move(float x, float y)
{
    // A press on the close button never becomes a drag: it may wander off and still closes if
    // released there.
    if (!m_down || m_on_ad_close || fullscreen_ad(m_host))
        return;
    if (!m_dragging) {
        // Distance from the press, not from the last event: 6 across and 8 down is 10, still a
        // press; 9 and 8 is just over 12, a drag.
        if (std::hypot(x - m_down_x, y - m_down_y) < drag_threshold)
            return;
        m_dragging = true;
        m_pressed.clear();
    }
    // On the first drag step the last position is still that of the press, so the movement held
    // back by the threshold is included.
    drag_by(x - m_last_x, y - m_last_y);
    m_last_x = x;
    m_last_y = y;
}

void PointerInput::drag_by(float dx, float dy)
{
    if (m_drag_candidates.empty() && m_drag_target.empty())
        return;
    // The app takes movement with y upward.
    auto& runtime = m_host.runtime();
    // Once a target is chosen the candidates are empty, so clearing it makes later moves return at
    // the top.
    if (!m_drag_target.empty()) {
        if (!runtime.drag(m_drag_target, dx, -dy))
            m_drag_target.clear(); // hidden or gone since: the gesture ends here
        return;
    }
    // The topmost candidate to accept also receives this first movement through the same call.
    for (const auto& path : m_drag_candidates) {
        if (runtime.drag(path, dx, -dy)) {
            m_drag_target = path;
            break;
        }
    }
    // Nothing under the pointer takes drags: stop asking for this gesture.
    m_drag_candidates.clear();
}

void PointerInput::pointer_up(float x, float y)
{
    if (!m_down)
        return;
    if (m_on_ad_close) {
        if (ad_layout::close_button().contains(x, y))
            m_host.ads().close();
    } else if (!m_pressed.empty() && !m_dragging && !fullscreen_ad(m_host)) {
        // The scene may have changed since the press, so the button is looked up afresh and must
        // have the same path; a banner over the point also stops the click.
        const auto* scene = m_host.runtime().scene();
        const auto* button = scene ? button_at(*scene, x, y) : nullptr;
        if (button && button->path() == m_pressed && !on_banner(m_host, x, y))
            m_host.runtime().click(m_pressed);
    }
    cancel();
}

void PointerInput::cancel()
{
    m_down = false;
    m_on_ad_close = false;
    m_dragging = false;
    m_pressed.clear();
    m_drag_candidates.clear();
    m_drag_target.clear();
}

} // namespace front
