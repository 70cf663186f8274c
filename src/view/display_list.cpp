#include "view/display_list.h"

#include "host/host.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace view {
namespace {

std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

class Builder {
public:
    Builder(const DisplayExtras& extras, LabelPaths label_paths) : m_extras(extras), m_label_paths(label_paths) {}

    void box(const CanvasRect& r, Rgba c, BoxExtent extent = BoxExtent::rect)
    {
        if (c.a != 0 && r.w > 0 && r.h > 0)
            m_list.items.emplace_back(BoxItem{r, c, m_clip, extent});
    }

    void canvas_only() { m_clip = Clip{}; }

    // From here on items reach the bars beside the canvas too.
    void whole_target() { m_clip = Clip{DrawArea::whole_target, {0, 0, host::canvas_width, host::canvas_height}}; }

    // A picture, or without one a flat colour; with a fill direction only
    // the filled share, from the left or from the bottom.
    void image(const CanvasRect& r, const std::string& picture, Rgba c, host::FillDirection direction, float amount)
    {
        amount = std::clamp(amount, 0.0f, 1.0f);
        CanvasRect share = r;
        if (direction == host::FillDirection::horizontal) {
            share.w = r.w * amount;
        } else if (direction == host::FillDirection::vertical) {
            share.h = r.h * amount;
            share.y = r.y + r.h - share.h;
        }
        if (share.w <= 0 || share.h <= 0 || c.a == 0)
            return;
        if (picture.empty()) {
            box(share, c);
            return;
        }
        m_list.items.emplace_back(PictureItem{r, picture, c, direction, amount, m_clip});
    }

    // Whether a text was added.
    bool text(const CanvasRect& r, const std::string& value, float size, Rgba c, host::Align align)
    {
        if (value.empty() || size <= 0 || c.a == 0)
            return false;
        const TextDirection direction = text_direction(value);
        if (direction == TextDirection::right_to_left && align == host::Align::left)
            align = host::Align::right;
        m_list.items.emplace_back(TextItem{r, value, size, c, align, direction, m_clip, {}});
        return true;
    }

    void node(const host::Node& n, float origin_x, float origin_y)
    {
        if (!n.shown_self())
            return;
        const CanvasRect r{origin_x + n.rect.x, origin_y + n.rect.y, n.rect.w, n.rect.h};
        // A clipping node narrows where its subtree draws, until it is done.
        const Clip outer = m_clip;
        if (n.clips()) {
            const auto inner = intersection(outer.rect, r);
            if (!inner)
                return; // none of it could show
            m_clip.rect = *inner;
        }
        if (const auto* img = n.part<host::ImagePart>())
            image(r, img->picture, to_rgba(img->color()), img->fill_direction, img->fill());
        if (const auto* quad = n.part<host::QuadPart>())
            box(r, to_rgba(quad->material_color()));
        if (const auto* raw = n.part<host::RawImagePart>())
            image(r, raw->picture, {255, 255, 255, 255}, host::FillDirection::none, 1);
        if (const auto* label = n.part<host::LabelPart>())
            if (text(r, label->text(), label->size, to_rgba(label->color()), label->align) &&
                m_label_paths == LabelPaths::named)
                std::get<TextItem>(m_list.items.back()).label = n.path();
        for (const auto& child : n.children())
            node(*child, r.x, r.y);
        // Over the button's children: the whole button darkens under the finger.
        if (n.part<host::ButtonPart>() && !m_extras.pressed_button.empty() && n.path() == m_extras.pressed_button)
            box(r, {0, 0, 0, 80});
        m_clip = outer;
    }

    void banner(const host::AdNetworkSim& ads, const AdWords& words)
    {
        if (!ads.banner_displayed())
            return;
        const CanvasRect r = ad_layout::banner(ads.banner_position());
        const auto bc = ad_layout::banner_color;
        box(r, {bc.r, bc.g, bc.b, 255});
        const CanvasRect badge = ad_layout::banner_badge(r);
        box(badge, {0x30, 0x30, 0x30, 255});
        text(badge, words.badge, 36, {255, 255, 255, 255}, host::Align::center);
        text(ad_layout::banner_text(r), words.banner, 44, to_rgba({0.13f, 0.13f, 0.13f, 1}), host::Align::left);
    }

    void fullscreen_ad(const host::AdNetworkSim& ads, const AdWords& words)
    {
        const auto showing = ads.showing();
        if (showing == host::ShowingAd::none)
            return;
        const bool rewarded = showing == host::ShowingAd::rewarded;
        const auto bg = ad_layout::fullscreen_color;
        // The ad owns the screen, the bars beside the canvas included.
        whole_target();
        box({0, 0, host::canvas_width, host::canvas_height}, {bg.r, bg.g, bg.b, 255}, BoxExtent::whole_target);
        const CanvasRect panel = ad_layout::fullscreen_panel();
        box(panel, rewarded ? Rgba{0x1F, 0x7A, 0x45, 255} : Rgba{0x2D, 0x6C, 0xDF, 255});
        const Rgba white{255, 255, 255, 255};
        text(panel, words.title, 64, white, host::Align::center);
        text(ad_layout::countdown(), words.countdown, 52, white, host::Align::center);
        if (!words.caption.empty())
            text(ad_layout::reward_caption(), words.caption, 38, to_rgba({0.8f, 0.8f, 0.8f, 1}), host::Align::center);
        const CanvasRect close = ad_layout::close_button();
        box(close, {0x3A, 0x3F, 0x4B, 255});
        text(close, "\xC3\x97", 96, white, host::Align::center); // U+00D7, a multiplication sign
    }

    void notice()
    {
        if (m_extras.notice.empty())
            return;
        const CanvasRect r = notice_box();
        box(r, {0x20, 0x20, 0x20, 230});
        text(r, m_extras.notice, 44, {255, 255, 255, 255}, host::Align::center);
    }

    // Two bands just outside the place, light then dark, so that the ring
    // shows on a dark screen and on a light button alike.
    void focus_ring()
    {
        if (!m_extras.focus_ring)
            return;
        const CanvasRect r = *m_extras.focus_ring;
        constexpr float light = 9, dark = 6;
        band(r, 0, light, {255, 255, 255, 255});
        band(r, light, dark, {0, 0, 0, 255});
    }

    DisplayList take() { return std::move(m_list); }

private:
    // A frame `width` wide that starts `gap` outside the rectangle.
    void band(const CanvasRect& r, float gap, float width, Rgba c)
    {
        const float x0 = r.x - gap - width, y0 = r.y - gap - width;
        const float w = r.w + 2 * (gap + width), h = r.h + 2 * (gap + width);
        box({x0, y0, w, width}, c);
        box({x0, y0 + h - width, w, width}, c);
        box({x0, y0 + width, width, h - 2 * width}, c);
        box({x0 + w - width, y0 + width, width, h - 2 * width}, c);
    }

    // The overlap of two rectangles; nothing when they do not overlap.
    static std::optional<CanvasRect> intersection(const CanvasRect& a, const CanvasRect& b)
    {
        const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
        if (x1 <= x0 || y1 <= y0)
            return std::nullopt;
        return CanvasRect{x0, y0, x1 - x0, y1 - y0};
    }

    const DisplayExtras& m_extras;
    LabelPaths m_label_paths;
    DisplayList m_list;
    Clip m_clip;
};

// The code point at `at` and the length of its UTF-8 sequence; a broken
// sequence counts as one byte of no script.
std::pair<char32_t, std::size_t> decode(std::string_view s, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    if ((lead & 0xE0) == 0xC0 && at + 1 < s.size())
        return {static_cast<char32_t>(((lead & 0x1Fu) << 6) | (byte(at + 1) & 0x3Fu)), 2};
    if ((lead & 0xF0) == 0xE0 && at + 2 < s.size())
        return {static_cast<char32_t>(((lead & 0x0Fu) << 12) | ((byte(at + 1) & 0x3Fu) << 6) | (byte(at + 2) & 0x3Fu)),
                3};
    if ((lead & 0xF8) == 0xF0 && at + 3 < s.size())
        return {0, 4};
    return {0, 1};
}

} // namespace

AdWords ad_words(const host::Host& host, const host::AdNetworkSim& ads)
{
    AdWords words;
    if (ads.banner_displayed()) {
        words.badge = host.text("ad_badge", "Ad");
        words.banner = host.text("ad_sample_banner", "Sample banner");
    }
    const auto showing = ads.showing();
    if (showing == host::ShowingAd::none)
        return words;
    const bool rewarded = showing == host::ShowingAd::rewarded;
    words.title = rewarded ? host.text("ad_sample_rewarded", "Sample rewarded video")
                           : host.text("ad_sample_interstitial", "Sample interstitial");
    const auto remaining_us = ads.remaining_us();
    words.countdown = remaining_us > 0 ? host::TextTable::filled(host.text("ad_closes_in", "Closes in {n} s"), "n",
                                                                 std::to_string(countdown_seconds(remaining_us)))
                                       : host.text("ad_closing", "Closing");
    // The app unlocks on the close, whether or not the network granted
    // the reward, so the caption must not threaten a loss.
    if (rewarded && remaining_us > 0)
        words.caption = host.text("ad_reward_caption", "Closing early still unlocks it");
    words.close = host.text("ad_close", "Close");
    return words;
}

Rgba to_rgba(platform::Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

TextDirection text_direction(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto [cp, length] = decode(text, i);
        if ((cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) || (cp >= 0xFB50 && cp <= 0xFDFF) ||
            (cp >= 0xFE70 && cp <= 0xFEFF))
            return TextDirection::right_to_left;
        i += length;
    }
    return TextDirection::left_to_right;
}

// What the bars beside the canvas show: the screen's own flat, opaque
// background where it has one, so that a phone taller or wider than the app
// sees one screen instead of black bands; black behind a picture.
Rgba bar_color(const host::Scene* scene)
{
    constexpr Rgba black{0, 0, 0, 255};
    if (!scene || !scene->root().shown_in_hierarchy())
        return black;
    const auto* image = scene->root().part<host::ImagePart>();
    if (!image || !image->picture.empty() || image->color().a < 1)
        return black;
    return to_rgba(image->color());
}

DisplayList build_display_list(host::Host& host, const DisplayExtras& extras, LabelPaths label_paths)
{
    Builder b(extras, label_paths);
    b.whole_target();
    b.box({0, 0, host::canvas_width, host::canvas_height}, bar_color(host.runtime().scene()), BoxExtent::whole_target);
    // Nothing of the scene reaches the bars beside the canvas.
    b.canvas_only();
    if (const auto* scene = host.runtime().scene())
        b.node(scene->root(), 0, 0);
    const AdWords words = ad_words(host, host.ads());
    b.banner(host.ads(), words);
    b.fullscreen_ad(host.ads(), words);
    b.notice();
    b.focus_ring();
    return b.take();
}

} // namespace view
