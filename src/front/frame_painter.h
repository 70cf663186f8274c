// Draws a host's frame into a renderer only when what it shows changed: the
// scene tree (its revision), the ad network's screens, the window's own
// extras, the size. A frame where none of them moved would give the same
// pixels, so an idle window draws nothing.
#pragma once

#include "front/renderer.h"
#include "host/host.h"
#include "platform/ad_network.h"

#include <cstdint>
#include <optional>

namespace front {

// Everything a drawn frame depends on, apart from the asset files.
struct FrameLook {
    // Of the scene shown; 0 without one.
    std::uint64_t scene_revision = 0;
    host::ShowingAd ad = host::ShowingAd::none;
    std::int64_t countdown = 0;
    bool banner = false;
    platform::BannerPosition banner_position = platform::BannerPosition::top;
    view::DisplayExtras extras;
    int width = 0, height = 0;

    static FrameLook of(host::Host& host, const view::DisplayExtras& extras, int width, int height);
    friend bool operator==(const FrameLook&, const FrameLook&) = default;
};

enum class Painted { unchanged, drawn };

class FramePainter {
public:
    explicit FramePainter(Renderer& renderer) : m_renderer(renderer) {}

    // Draws at the renderer's size unless the last picture still shows this.
    Painted paint(host::Host& host, const view::DisplayExtras& extras);
    // The next paint draws, whatever changed.
    void forget() { m_drawn.reset(); }

private:
    Renderer& m_renderer;
    std::optional<FrameLook> m_drawn;
};

} // namespace front
