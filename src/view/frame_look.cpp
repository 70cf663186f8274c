/*
 * Gathers from a running host the values by which two frames are compared.
 */
#include "view/frame_look.h"

namespace view {

FrameLook FrameLook::of(host::Host& host, const DisplayExtras& extras, int width, int height)
{
    FrameLook look;
    if (const auto* scene = host.runtime().scene())
        look.scene_revision = scene->revision();
    const auto& ads = host.ads();
    look.ad = ads.showing();
    // In whole shown seconds: raw microseconds would make frames that show the same second differ.
    if (look.ad != host::ShowingAd::none)
        look.countdown = countdown_seconds(ads.remaining_us());
    look.banner = ads.banner_displayed();
    if (look.banner)
        look.banner_position = ads.banner_position();
    look.extras = extras;
    look.width = width;
    look.height = height;
    return look;
}

} // namespace view
