// Draws a display list on the page's canvas with the browser's 2D drawing:
// pictures by the browser from the site's asset folder, text by the browser
// in DejaVu Sans (right to left where the list says so). A frame is drawn
// only when what it shows changed (view::FrameSkip), or a picture came in.
#pragma once

#include "host/host.h"
#include "view/display_list.h"
#include "view/frame_look.h"

#include <cstdint>

namespace page {

class CanvasPainter {
public:
    // Draws the host's frame at the canvas's size unless the last drawing
    // still shows it and no picture came in since; whether it drew.
    bool paint(host::Host& host, const view::DisplayExtras& extras);
    // The next paint draws, whatever changed: the page's app started anew.
    void forget() { m_skip.forget(); }
    std::uint64_t frames_drawn() const { return m_drawn; }

private:
    view::FrameSkip m_skip;
    std::uint64_t m_drawn = 0;
};

} // namespace page
