#include "view/semantic_mirror.h"

#include "host/host.h"
#include "view/display_list.h"
#include "view/pointer_input.h"

#include <algorithm>
#include <optional>

namespace view {
namespace {

bool draws_something(const host::Node& n)
{
    return n.part<host::ImagePart>() || n.part<host::RawImagePart>() || n.part<host::QuadPart>();
}

bool inside_a_button(const host::Node& n)
{
    for (const host::Node* p = n.parent(); p; p = p->parent())
        if (p->part<host::ButtonPart>())
            return true;
    return false;
}

std::optional<CanvasRect> overlap(const CanvasRect& a, const CanvasRect& b)
{
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0)
        return std::nullopt;
    return CanvasRect{x0, y0, x1 - x0, y1 - y0};
}

const std::string* shown_text(const host::Node& n)
{
    const auto* label = n.part<host::LabelPart>();
    if (!label || label->text().empty() || label->size <= 0 || label->color().a <= 0)
        return nullptr;
    return &label->text();
}

void append(std::string& to, const std::string& text)
{
    if (!to.empty())
        to += ' ';
    to += text;
}

// The texts shown inside a node's subtree, in drawing order; `skip_buttons`
// leaves out those of the buttons inside it, which name themselves.
void texts_in(const host::Node& n, bool skip_buttons, std::string& out)
{
    if (!n.shown_self())
        return;
    if (const auto* text = shown_text(n))
        append(out, *text);
    for (const auto& child : n.children())
        if (!(skip_buttons && child->part<host::ButtonPart>()))
            texts_in(*child, skip_buttons, out);
}

// A picture-only button is named by what a person reads beside it. Several
// of them side by side (a row of stars) are told apart by their place in it;
// a lone one takes the texts of the nearest group around it that has some.
std::string name_of_button(const host::Node& button)
{
    std::string name;
    texts_in(button, false, name);
    if (!name.empty())
        return name;
    const host::Node* parent = button.parent();
    if (!parent)
        return name;
    int place = 0, unnamed = 0;
    for (const auto& sibling : parent->children()) {
        if (!sibling->shown_self() || !sibling->part<host::ButtonPart>())
            continue;
        std::string own;
        texts_in(*sibling, false, own);
        if (!own.empty())
            continue;
        ++unnamed;
        if (sibling.get() == &button)
            place = unnamed;
    }
    if (unnamed > 1)
        return std::to_string(place);
    for (const host::Node* group = parent; group && name.empty(); group = group->parent())
        texts_in(*group, true, name);
    return name;
}

class MirrorBuilder {
public:
    MirrorBuilder(host::Host& host, const host::Scene& scene) : m_host(host), m_scene(scene) {}

    void node(const host::Node& n, const CanvasRect& clip)
    {
        if (!n.shown_self())
            return;
        const CanvasRect r = canvas_rect(n);
        CanvasRect inner = clip;
        if (n.clips()) {
            const auto cut = overlap(clip, r);
            if (!cut)
                return;
            inner = *cut;
        }
        const auto seen = overlap(clip, r);
        if (n.part<host::ButtonPart>() && !inside_a_button(n)) {
            if (seen && reaches(n, *seen))
                m_items.push_back({MirrorRole::button, name_of_button(n), *seen, n.path()});
        } else if (const auto* text = shown_text(n); text && !inside_a_button(n)) {
            if (seen && !covered(n, *seen))
                m_items.push_back({MirrorRole::text, *text, *seen, n.path()});
        }
        for (const auto& child : n.children())
            node(*child, inner);
    }

    std::vector<MirrorItem> take() { return std::move(m_items); }

private:
    // A finger at the middle of what shows of it reaches it (or a button it
    // holds, such as a star's lit mark over its dim one).
    bool reaches(const host::Node& button, const CanvasRect& seen) const
    {
        const auto target = press_target(m_host, seen.x + seen.w / 2, seen.y + seen.h / 2);
        if (target.taker != PressTaker::scene || !target.hit.button)
            return false;
        for (const host::Node* p = target.hit.button; p; p = p->parent())
            if (p == &button)
                return true;
        return false;
    }

    // Something drawn after the text lies over its middle (a prompt's
    // backdrop), or the banner does.
    bool covered(const host::Node& label, const CanvasRect& seen) const
    {
        const float x = seen.x + seen.w / 2, y = seen.y + seen.h / 2;
        auto& ads = m_host.ads();
        if (ads.banner_displayed() && ad_layout::banner(ads.banner_position()).contains(x, y))
            return true;
        for (const auto* above : nodes_at(m_scene, x, y)) {
            if (above == &label)
                return false;
            if (draws_something(*above))
                return true;
        }
        return false;
    }

    host::Host& m_host;
    const host::Scene& m_scene;
    std::vector<MirrorItem> m_items;
};

bool holds_a_button(const host::Node& n)
{
    for (const auto& child : n.children())
        if (child->shown_self() && (child->part<host::ButtonPart>() || holds_a_button(*child)))
            return true;
    return false;
}

// A prompt: a picture or colour in no button that takes the presses of a
// button beneath it (a backdrop over the whole screen, or a panel over part
// of it). The one drawn first, if any, which lies under the rest of the
// prompt; a bare backdrop stands for the group that holds it with its panel.
const host::Node* prompt_of(const host::Scene& scene)
{
    const host::Node* found = nullptr;
    std::size_t found_at = 0, at = 0;
    std::vector<std::pair<const host::Node*, std::size_t>> order;
    scene.walk([&](host::Node& n) { order.emplace_back(&n, at++); });
    const auto place = [&](const host::Node* n) {
        for (const auto& [node, i] : order)
            if (node == n)
                return i;
        return std::size_t{0};
    };
    scene.walk([&](host::Node& button) {
        if (!button.part<host::ButtonPart>() || !button.shown_in_hierarchy() || inside_a_button(button))
            return;
        const auto r = canvas_rect(button);
        const auto hit = hit_at(scene, r.x + r.w / 2, r.y + r.h / 2);
        if (!hit.taker || hit.button || inside_a_button(*hit.taker))
            return;
        for (const host::Node* up = button.parent(); up; up = up->parent())
            if (up == hit.taker)
                return; // what the button stands on, not over it
        if (const auto i = place(hit.taker); !found || i < found_at) {
            found = hit.taker;
            found_at = i;
        }
    });
    if (found && !holds_a_button(*found) && found->parent())
        return found->parent();
    return found;
}

// The screen's title: the largest text not in a button, the topmost of equals.
// With a prompt in front, its own largest text.
void mark_title(const host::Scene* scene, const std::string& prompt_path, std::vector<MirrorItem>& items)
{
    MirrorItem* best = nullptr;
    float best_size = 0;
    for (auto& item : items) {
        if (item.role != MirrorRole::text || item.path.empty() || !scene)
            continue;
        if (!prompt_path.empty() && item.path.rfind(prompt_path + "/", 0) != 0)
            continue;
        const auto node = scene->find(item.path);
        const auto* label = node ? node->part<host::LabelPart>() : nullptr;
        if (!label)
            continue;
        if (!best || label->size > best_size || (label->size == best_size && item.rect.y < best->rect.y)) {
            best = &item;
            best_size = label->size;
        }
    }
    if (best)
        best->role = MirrorRole::title;
}

} // namespace

const MirrorItem* SemanticMirror::title() const
{
    for (const auto& item : items)
        if (item.role == MirrorRole::title)
            return &item;
    return nullptr;
}

std::vector<const MirrorItem*> SemanticMirror::focus_order() const
{
    std::vector<const MirrorItem*> buttons;
    for (const auto& item : items)
        if (item.role == MirrorRole::button)
            buttons.push_back(&item);
    const auto middle = [](const MirrorItem* b) { return b->rect.y + b->rect.h / 2; };
    std::stable_sort(buttons.begin(), buttons.end(),
                     [&](const MirrorItem* a, const MirrorItem* b) { return middle(a) < middle(b); });
    // A row: the buttons whose middles lie within the height of its first.
    std::vector<const MirrorItem*> out;
    for (std::size_t start = 0; start < buttons.size();) {
        const MirrorItem& first = *buttons[start];
        std::size_t end = start + 1;
        while (end < buttons.size() && middle(buttons[end]) < first.rect.y + first.rect.h)
            ++end;
        std::vector<const MirrorItem*> row(buttons.begin() + static_cast<std::ptrdiff_t>(start),
                                           buttons.begin() + static_cast<std::ptrdiff_t>(end));
        std::stable_sort(row.begin(), row.end(), [&](const MirrorItem* a, const MirrorItem* b) {
            return right_to_left ? a->rect.x + a->rect.w > b->rect.x + b->rect.w : a->rect.x < b->rect.x;
        });
        out.insert(out.end(), row.begin(), row.end());
        start = end;
    }
    return out;
}

SemanticMirror build_semantic_mirror(host::Host& host, const std::string& notice)
{
    SemanticMirror mirror;
    const auto* scene = host.runtime().scene();
    auto& ads = host.ads();
    const auto showing = ads.showing();
    // A full-screen ad hides the whole scene, the banner with it.
    if (scene && showing == host::ShowingAd::none) {
        MirrorBuilder builder(host, *scene);
        builder.node(scene->root(), {0, 0, host::canvas_width, host::canvas_height});
        mirror.items = builder.take();
        if (const auto* prompt = prompt_of(*scene)) {
            mirror.in_front = InFront::prompt;
            mirror.prompt_path = prompt->path();
        }
    }
    mark_title(scene, mirror.prompt_path, mirror.items);
    // The same words as the picture, in the display language.
    const AdWords words = ad_words(host, ads);
    if (showing == host::ShowingAd::none && ads.banner_displayed())
        mirror.items.push_back(
            {MirrorRole::text, words.badge + " " + words.banner, ad_layout::banner(ads.banner_position()), {}});
    if (showing != host::ShowingAd::none) {
        const bool rewarded = showing == host::ShowingAd::rewarded;
        mirror.in_front = rewarded ? InFront::rewarded : InFront::interstitial;
        mirror.items.push_back({MirrorRole::title, words.title, ad_layout::fullscreen_panel(), {}});
        mirror.items.push_back({MirrorRole::text, words.countdown, ad_layout::countdown(), {}});
        if (!words.caption.empty())
            mirror.items.push_back({MirrorRole::text, words.caption, ad_layout::reward_caption(), {}});
        mirror.items.push_back({MirrorRole::button, words.close, ad_layout::close_button(), {}});
    }
    if (!notice.empty())
        mirror.items.push_back({MirrorRole::text, notice, notice_box(), {}});
    // Digits and signs read either way: only letters count.
    int rtl = 0, ltr = 0;
    for (const auto& item : mirror.items) {
        if (text_direction(item.name) == TextDirection::right_to_left)
            ++rtl;
        else if (std::any_of(item.name.begin(), item.name.end(), [](char c) {
                     return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
                 }))
            ++ltr;
    }
    mirror.right_to_left = rtl > ltr;
    return mirror;
}

MirrorKey mirror_key(host::Host& host, const std::string& notice)
{
    MirrorKey key;
    const auto* scene = host.runtime().scene();
    key.scene = scene;
    key.scene_revision = scene ? scene->revision() : 0;
    auto& ads = host.ads();
    key.ad = static_cast<int>(ads.showing());
    if (ads.showing() != host::ShowingAd::none)
        key.countdown_seconds = countdown_seconds(ads.remaining_us());
    key.banner = ads.banner_displayed();
    key.notice = notice;
    return key;
}

} // namespace view
