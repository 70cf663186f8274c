/*
 * Takes the coming frame's look first, asks the skip whether to draw, and records that look only
 * after drawing returns.
 */
#include "front/frame_painter.h"

namespace front {

Painted FramePainter::paint(host::Host& host, const view::DisplayExtras& extras)
{
    auto look = view::FrameLook::of(host, extras, m_renderer.width(), m_renderer.height());
    if (!m_skip.needs_drawing(look))
        return Painted::unchanged;
    m_renderer.draw(host, extras);
    m_skip.drawn(std::move(look));
    return Painted::drawn;
}

} // namespace front
