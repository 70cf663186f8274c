/*
 * Turns pointer positions into app input: presses, clicks, drags and the closing of full-screen
 * ads. A gesture runs from pointer_down through pointer_move to pointer_up, and the state it
 * leaves in the members decides what the next call may do. Press and release each ask press_target
 * afresh what is on top, so an ad or banner that appears in between stops the click. tap_button
 * makes the same lookup first, to explain a refusal, and then goes through the ordinary press and
 * release.
 */
#include "view/pointer_input.h"

#include <cmath>
#include <sstream>
#include <tuple>

namespace view {
namespace {

std::string point_text(float x, float y)
{
    // A stream drops trailing zeros, so 540 and 1510 come out as "(540, 1510)".
    std::ostringstream out;
    out << "(" << x << ", " << y << ")";
    return out.str();
}

} // namespace

PressTarget press_target(host::Host& host, float x, float y)
{
    PressTarget target;
    auto& ads = host.ads();
    target.ad = ads.showing();
    // Returns before the scene is looked at, so `hit` stays empty while a full-screen ad is up.
    if (target.ad != host::ShowingAd::none) {
        target.taker = ad_layout::close_button().contains(x, y) ? PressTaker::ad_close_button
                                                                : PressTaker::fullscreen_ad;
        return target;
    }
    // The banner lies over the scene: what is under it cannot be reached.
    if (ads.banner_displayed() && ad_layout::banner(ads.banner_position()).contains(x, y)) {
        target.taker = PressTaker::banner;
        return target;
    }
    if (const auto* scene = host.runtime().scene())
        target.hit = hit_at(*scene, x, y);
    return target;
}

std::string taker_name(const PressTarget& target)
{
    switch (target.taker) {
    case PressTaker::fullscreen_ad:
    case PressTaker::ad_close_button:
        return target.ad == host::ShowingAd::rewarded ? "the rewarded video" : "the interstitial";
    case PressTaker::banner: return "the banner";
    case PressTaker::scene: break;
    }
    // The button wins over the node hit, which may be only a part of it.
    if (target.hit.button)
        return target.hit.button->path();
    return target.hit.taker ? target.hit.taker->path() : std::string();
}

void PointerInput::pointer_down(float x, float y)
{
    // Drops a gesture that had no release; the candidates appended below must start from an empty
    // list.
    cancel();
    m_host.runtime().press_pointer();
    m_down = true;
    m_down_x = m_last_x = x;
    m_down_y = m_last_y = y;
    const auto target = press_target(m_host, x, y);
    m_on_ad_close = target.taker == PressTaker::ad_close_button;
    if (target.taker != PressTaker::scene)
        return;
    const auto* scene = m_host.runtime().scene();
    if (!scene)
        return;
    // Keeps paths, not node pointers, since the scene may change before the next event.
    for (auto* node : nodes_at(*scene, x, y))
        m_drag_candidates.push_back(node->path());
    if (target.hit.button)
        m_pressed = target.hit.button->path();
}

void PointerInput::pointer_move(float x, float y)
{
    if (!m_down || m_on_ad_close || m_host.ads().showing() != host::ShowingAd::none)
        return;
    if (!m_dragging) {
        // Straight-line distance from the press: a move of (9, 7) is about 11.4 and still a press,
        // (9, 8) is about 12.04 and starts a drag.
        if (std::hypot(x - m_down_x, y - m_down_y) < drag_threshold)
            return;
        m_dragging = true;
        // From here the release cannot click, even if the pointer comes back to the button.
        m_pressed.clear();
    }
    // The last position has stood at the press point until now, so the first drag step carries the
    // whole distance moved, threshold included.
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
    if (!m_drag_target.empty()) {
        if (!runtime.drag(m_drag_target, dx, -dy))
            m_drag_target.clear(); // hidden or gone since: the gesture ends here
        return;
    }
    // The call that finds the taker also delivers this movement, so the first step is not lost.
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
    const auto target = press_target(m_host, x, y);
    // Closing needs both press and release on the close button; sliding off it before letting go
    // leaves the ad up.
    if (m_on_ad_close) {
        if (target.taker == PressTaker::ad_close_button)
            m_host.ads().close();
    } else if (!m_pressed.empty() && !m_dragging && target.taker == PressTaker::scene && target.hit.button &&
               target.hit.button->path() == m_pressed) {
        // The hit test has just found this very button shown: the click is
        // not refused, and what its calls do wrong they log themselves.
        std::ignore = m_host.runtime().click(m_pressed);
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

void PointerInput::tap(float x, float y)
{
    pointer_down(x, y);
    pointer_up(x, y);
}

platform::Status PointerInput::tap_button(std::string_view path)
{
    const std::string name(path);
    auto node = m_host.runtime().find_node(path);
    if (!node)
        return platform::error("no node at " + name);
    if (!node->shown_in_hierarchy())
        return platform::error(name + " is not shown");
    if (!node->part<host::ButtonPart>())
        return platform::error(name + " is not a button");
    const auto r = canvas_rect(*node);
    // Written as a negation so that a NaN size is refused too.
    if (!(r.w > 0 && r.h > 0))
        return platform::error(name + " has no area on the screen to tap");
    const float x = r.x + r.w / 2, y = r.y + r.h / 2;
    const auto target = press_target(m_host, x, y);
    // A shown button holds its own centre, so some node always takes the tap.
    if (target.taker != PressTaker::scene || target.hit.button != node.get())
        return platform::error(taker_name(target) + " covers it at " + point_text(x, y));
    tap(x, y);
    return {};
}

} // namespace view
