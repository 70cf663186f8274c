// Draws a display list on the page's canvas with the browser's 2D drawing:
// pictures by the browser from the site's asset folder, text by the browser
// in DejaVu Sans (right to left where the list says so). A frame is drawn
// only when it would differ from the last one drawn.
#pragma once

#include "view/display_list.h"

#include <cstdint>

namespace page {

class CanvasPainter {
public:
    // Draws the list unless it, the canvas size and the pictures loaded are
    // as they were at the last drawing; whether it drew.
    bool paint(const view::DisplayList& list);
    std::uint64_t frames_drawn() const { return m_drawn; }

private:
    view::DisplayList m_last;
    int m_width = 0, m_height = 0;
    bool m_drawn_once = false;
    std::uint64_t m_drawn = 0;
};

} // namespace page
