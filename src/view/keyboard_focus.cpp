/*
 * Holds the focus as an identity string, not a pointer, because a rebuilt mirror replaces its
 * items. The public calls bring the mirror up to date first, then find the button with focused(),
 * which by itself searches the mirror last built.
 */
#include "view/keyboard_focus.h"

#include <algorithm>

namespace view {
namespace {

// A scene button by its node; the front's own (an ad's close) by its name.
std::string identity(const MirrorItem& item) { return item.path.empty() ? "\x01" + item.name : item.path; }

} // namespace

const SemanticMirror& KeyboardFocus::mirror()
{
    auto key = mirror_key(m_host, m_notice);
    if (!m_key || !(*m_key == key)) {
        m_mirror = build_semantic_mirror(m_host, m_notice);
        m_key = std::move(key);
        // Clearing the flag here keeps the focus from returning by itself if the same button shows
        // up again later.
        if (m_focused && !focused())
            m_focused = false;
    }
    return m_mirror;
}

const MirrorItem* KeyboardFocus::focused()
{
    if (!m_focused)
        return nullptr;
    for (const auto& item : m_mirror.items)
        if (item.role == MirrorRole::button && identity(item) == m_focus)
            return &item;
    return nullptr;
}

void KeyboardFocus::move(int step)
{
    const auto order = mirror().focus_order();
    if (order.empty()) {
        m_focused = false;
        return;
    }
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    // Where the focus lands when no button has it yet.
    std::ptrdiff_t at = step > 0 ? 0 : n - 1;
    // Adding n keeps the remainder from going negative: of 4 buttons, back from index 0 gives (0 -
    // 1 + 4) % 4 = 3.
    if (const auto* now = focused()) {
        const auto it = std::find(order.begin(), order.end(), now);
        if (it != order.end())
            at = ((it - order.begin()) + step + n) % n;
    }
    m_focus = identity(*order[static_cast<std::size_t>(at)]);
    m_focused = true;
}

void KeyboardFocus::next() { move(1); }
void KeyboardFocus::previous() { move(-1); }

platform::Status KeyboardFocus::activate()
{
    // Without this a button that has since left the screen could still be tapped.
    mirror();
    const auto* item = focused();
    if (!item)
        return platform::error("no button has the keyboard's focus");
    const CanvasRect r = item->rect;
    m_input.tap(r.x + r.w / 2, r.y + r.h / 2);
    return {};
}

std::optional<CanvasRect> KeyboardFocus::ring()
{
    mirror();
    if (const auto* item = focused())
        return item->rect;
    return std::nullopt;
}

std::string KeyboardFocus::focused_name()
{
    mirror();
    const auto* item = focused();
    return item ? item->name : std::string();
}

} // namespace view
