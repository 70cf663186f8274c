// What the pointer means to the app: a press and release on the same button
// is a click, a press that moves is a drag over what lies under it, every
// press is the primary pointer going down, and while a full-screen ad shows
// only its close button answers. Positions are in canvas units, so the
// window and the tests drive it alike.
#pragma once

#include <string>
#include <vector>

namespace host {
class Host;
}

namespace front {

class PointerInput {
public:
    explicit PointerInput(host::Host& host) : m_host(host) {}

    void pointer_down(float x, float y);
    void pointer_move(float x, float y);
    void pointer_up(float x, float y);
    // The pointer left the window or the window lost it: nothing is clicked.
    void cancel();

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

} // namespace front
