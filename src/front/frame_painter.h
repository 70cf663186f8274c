// Draws a host's frame into a renderer only when what it shows changed
// (view::FrameSkip), so an idle window draws nothing.
#pragma once

#include "front/renderer.h"
#include "host/host.h"
#include "view/frame_look.h"

namespace front {

enum class Painted { unchanged, drawn };

class FramePainter {
public:
    explicit FramePainter(Renderer& renderer) : m_renderer(renderer) {}

    // Draws at the renderer's size unless the last picture still shows this.
    Painted paint(host::Host& host, const view::DisplayExtras& extras);
    // The next paint draws, whatever changed.
    void forget() { m_skip.forget(); }

private:
    Renderer& m_renderer;
    view::FrameSkip m_skip;
};

} // namespace front
