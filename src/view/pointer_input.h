// What the pointer means to the app: a press and release on the same button
// is a click, a press that moves is a drag over what lies under it, every
// press is the primary pointer going down, and while a full-screen ad shows
// only its close button answers. Positions are in canvas units, so the
// window, `play` and the tests drive it alike.
#pragma once

#include "host/host.h"
#include "platform/result.h"
#include "view/layout.h"

#include <string>
#include <string_view>
#include <vector>

namespace view {

// What a press at a point reaches, in the order the screen stacks them: a
// full-screen ad over everything (only its close button answers), the banner
// strip over the scene, then the scene's own hit test.
enum class PressTaker { fullscreen_ad, ad_close_button, banner, scene };

struct PressTarget {
    PressTaker taker = PressTaker::scene;
    host::ShowingAd ad = host::ShowingAd::none; // the full-screen ad up, if any
    SceneHit hit;                               // PressTaker::scene only
};

PressTarget press_target(host::Host& host, float x, float y);

// The one that takes the press, as a person would name it: "the
// interstitial", "the rewarded video", "the banner" or a node path; empty
// when nothing does.
std::string taker_name(const PressTarget& target);

class PointerInput {
public:
    explicit PointerInput(host::Host& host) : m_host(host) {}

    void pointer_down(float x, float y);
    void pointer_move(float x, float y);
    void pointer_up(float x, float y);
    // The pointer left the window or the window lost it: nothing is clicked.
    void cancel();

    // A press and release at one point, as a finger taps.
    void tap(float x, float y);
    // A tap at the centre of the button at `path`, where a finger aims. The
    // reason, and no tap, when the node is missing, hidden, no button or of no
    // area, or when something else would take the tap there
    // ("main/rate/grey covers it at (540, 1510)").
    platform::Status tap_button(std::string_view path);

    // The button drawn pressed; empty when none is held.
    const std::string& pressed_button() const { return m_pressed; }
    bool dragging() const { return m_dragging; }

    // Movement (canvas units) after which a press becomes a drag.
    static constexpr float drag_threshold = 12;

private:
    void drag_by(float dx, float dy);

    host::Host& m_host;
    bool m_down = false;
    bool m_on_ad_close = false;
    bool m_dragging = false;
    float m_down_x = 0, m_down_y = 0;
    float m_last_x = 0, m_last_y = 0;
    std::string m_pressed;
    // Paths under the pointer when it went down, topmost first; the first
    // that takes a drag keeps it for the rest of the gesture.
    std::vector<std::string> m_drag_candidates;
    std::string m_drag_target;
};

} // namespace view
