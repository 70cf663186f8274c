// The keyboard's way to every button a finger can reach: Tab and Shift+Tab
// move a focus over the semantic mirror's buttons in its focus order, and
// activating taps the middle of the focused one through the pointer input,
// so a key reaches nothing a finger could not.
#pragma once

#include "platform/result.h"
#include "view/pointer_input.h"
#include "view/semantic_mirror.h"

#include <optional>
#include <string>

namespace view {

class KeyboardFocus {
public:
    KeyboardFocus(host::Host& host, PointerInput& input) : m_host(host), m_input(input) {}

    // Tab: the next button, from the first when none is focused; past the
    // last, the first again. Shift+Tab: the same backwards.
    void next();
    void previous();
    // Enter or Space: a tap at the middle of the focused button. The reason,
    // and no tap, when nothing is focused.
    platform::Status activate();

    // The front's notice over the screen, which the mirror holds too.
    void set_notice(std::string notice) { m_notice = std::move(notice); }

    // The mirror as the screen stands now, made again only when what it is
    // made from changed. A focused button that left it loses the focus.
    const SemanticMirror& mirror();
    // Where the ring is drawn: the focused button's shown part; none when
    // nothing is focused.
    std::optional<CanvasRect> ring();
    // The focused button's name; empty when none.
    std::string focused_name();

private:
    void move(int step);
    const MirrorItem* focused();

    host::Host& m_host;
    PointerInput& m_input;
    std::optional<MirrorKey> m_key;
    SemanticMirror m_mirror;
    std::string m_notice;
    // The focused button, by its node's path or, for the front's own, its name.
    std::string m_focus;
    bool m_focused = false;
};

} // namespace view
