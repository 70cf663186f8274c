#include "front/frame_painter.h"

#include "host/host.h"

namespace front {

FrameLook FrameLook::of(host::Host& host, const view::DisplayExtras& extras, int width, int height)
{
    FrameLook look;
    if (const auto* scene = host.runtime().scene())
        look.scene_revision = scene->revision();
    const auto& ads = host.ads();
    look.ad = ads.showing();
    if (look.ad != host::ShowingAd::none)
        look.countdown = view::countdown_seconds(ads.remaining_us());
    look.banner = ads.banner_displayed();
    if (look.banner)
        look.banner_position = ads.banner_position();
    look.extras = extras;
    look.width = width;
    look.height = height;
    return look;
}

Painted FramePainter::paint(host::Host& host, const view::DisplayExtras& extras)
{
    FrameLook look = FrameLook::of(host, extras, m_renderer.width(), m_renderer.height());
    if (m_drawn == look)
        return Painted::unchanged;
    m_renderer.draw(host, extras);
    m_drawn = std::move(look);
    return Painted::drawn;
}

} // namespace front
