// Whether a frame needs drawing, the one way both back ends decide it: a
// frame's look is everything its pixels depend on apart from the picture
// files (the scene tree by its revision, the ad network's screens, the
// front's extras, the target's size). Two frames of one look give the same
// pixels, so a back end draws only when the look moved, and an idle screen
// draws nothing.
#pragma once

#include "host/host.h"
#include "platform/ad_network.h"
#include "view/display_list.h"

#include <cstdint>
#include <optional>

namespace view {

struct FrameLook {
    // Of the scene shown; 0 without one.
    std::uint64_t scene_revision = 0;
    host::ShowingAd ad = host::ShowingAd::none;
    std::int64_t countdown = 0;
    bool banner = false;
    platform::BannerPosition banner_position = platform::BannerPosition::top;
    DisplayExtras extras;
    int width = 0, height = 0;

    static FrameLook of(host::Host& host, const DisplayExtras& extras, int width, int height);
    friend bool operator==(const FrameLook&, const FrameLook&) = default;
};

// The look last drawn.
class FrameSkip {
public:
    // A frame of this look would show something the last drawn does not.
    bool needs_drawing(const FrameLook& look) const { return !m_drawn || *m_drawn != look; }
    void drawn(FrameLook look) { m_drawn = std::move(look); }
    // The next frame is drawn whatever its look: what it draws from changed
    // outside the look (a picture arrived).
    void forget() { m_drawn.reset(); }

private:
    std::optional<FrameLook> m_drawn;
};

} // namespace view
