// Every screen of the shipped scenes as a person sees it, in each display
// language, on a phone-sized target and on the canvas's own size: judged from
// the layout the renderer itself made (the lines it wrapped each text into)
// and from the hit-testing layout, not from a second copy of either.
#include "catalog/display_language.h"
#include "catalog/select_mod.h"
#include "front/renderer.h"
#include "host/host.h"
#include "host/services/notices.h"
#include "support/app_statics.h"
#include "support/test_host.h"
#include "view/display_list.h"
#include "view/layout.h"
#include "view/pointer_input.h"
#include "view/semantic_mirror.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using view::CanvasRect;

const std::string shipped_assets = std::string(ADDON_SOURCE_DIR) + "/assets";

TestHostOptions shipped(platform::SystemLanguage language)
{
    TestHostOptions o;
    o.scenes_dir = std::string(ADDON_SOURCE_DIR) + "/scenes";
    o.language = language;
    return o;
}

// Canvas units to a CSS pixel on the narrowest phone we lay out for, 360 px
// wide, as the page and the window fit the canvas there.
const float units_per_px = 1 / view::Viewport::fit(360, 780).scale;
// A finger needs 48 x 48 px; body text needs 12 px.
const float smallest_target = 48 * units_per_px;
const float smallest_text = 12 * units_per_px;
// Text against what it stands on, and a bar's fill against its track.
constexpr double text_contrast = 4.5;
constexpr double bar_contrast = 3;

double linear(std::uint8_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(double r, double g, double b) { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
double luminance(view::Rgba c) { return luminance(linear(c.r), linear(c.g), linear(c.b)); }

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

std::string text_of(double v)
{
    std::ostringstream out;
    out.precision(3);
    out << v;
    return out.str();
}

bool overlaps(const CanvasRect& a, const CanvasRect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool inside(const CanvasRect& inner, const CanvasRect& outer, float slack)
{
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
           inner.y + inner.h <= outer.y + outer.h + slack;
}

std::string text_of(const CanvasRect& r)
{
    std::ostringstream out;
    out << "[" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "]";
    return out.str();
}

bool is_ancestor(const host::Node& up, const host::Node& node)
{
    for (const host::Node* p = node.parent(); p; p = p->parent())
        if (p == &up)
            return true;
    return false;
}

bool in_a_button(const host::Node& node)
{
    for (const host::Node* p = &node; p; p = p->parent())
        if (p->part<host::ButtonPart>())
            return true;
    return false;
}

// A flat opaque colour, which hides whatever lies under it.
bool opaque(const host::Node& node)
{
    const auto* image = node.part<host::ImagePart>();
    return image && image->picture.empty() && image->color().a >= 1 &&
           image->fill_direction == host::FillDirection::none;
}

bool draws_something(const host::Node& n)
{
    return n.part<host::ImagePart>() || n.part<host::RawImagePart>() || n.part<host::QuadPart>();
}

std::vector<host::Node*> shown_buttons(const host::Scene& scene)
{
    std::vector<host::Node*> out;
    scene.walk([&](host::Node& n) {
        if (n.part<host::ButtonPart>() && n.shown_in_hierarchy())
            out.push_back(&n);
    });
    return out;
}

// The labels the scene's notices are shown on: whatever each component's
// `toast` field was bound to.
std::set<std::string> notice_paths(host::Scene& scene)
{
    std::set<std::string> out;
    for (const auto& slot : scene.slots())
        for (const auto& field : slot.type->fields)
            if (field.name == "toast" && field.paths)
                for (const auto& path : field.paths(*slot.component))
                    out.insert(path);
    return out;
}

nlohmann::json read_json(const std::string& path)
{
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// The label a scene file writes for the node at this path ("main/s2/skins/label"),
// or null when the file has none there.
const nlohmann::json* written_label(const nlohmann::json& root, const std::string& path)
{
    const nlohmann::json* node = &root;
    std::size_t at = 0;
    for (bool first = true;; first = false) {
        const auto end = path.find('/', at);
        const std::string name = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (first) {
            if (!node->is_object() || node->value("name", "") != name)
                return nullptr;
        } else {
            const nlohmann::json* found = nullptr;
            if (node->contains("children"))
                for (const auto& child : (*node)["children"])
                    if (child.value("name", "") == name)
                        found = &child;
            if (!found)
                return nullptr;
            node = found;
        }
        if (end == std::string::npos)
            return node->contains("label") ? &(*node)["label"] : nullptr;
        at = end + 1;
    }
}

bool has_letter(const std::string& text)
{
    // ASCII letters, or any letter of another script (a byte of a multi-byte sequence).
    return std::any_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
    });
}

// A prompt's panel is up (the main scene's rating prompt or a guide's).
bool prompt_shown(host::Scene& scene)
{
    for (const char* panel : {"main/rate/panel", "guide/rate/panel"})
        if (auto n = scene.find(panel); n && n->shown_in_hierarchy())
            return true;
    return false;
}

// Looks at one shown state of a scene at every size and notes what a person
// would find wrong with it.
class ScreenJudge {
public:
    explicit ScreenJudge(TestHost& t) : m_t(t)
    {
        for (auto& r : m_renderers)
            r.set_label_layout(front::LabelLayout::kept);
        m_texts = read_json(std::string(ADDON_SOURCE_DIR) + "/scenes/texts.json");
    }

    void judge(const std::string& state)
    {
        for (auto& r : m_renderers) {
            r.draw(m_t.host());
            const std::string where = state + " at " + std::to_string(r.width()) + " x " + std::to_string(r.height());
            // A line may sit up to a pixel off, from rounding to whole pixels.
            const float slack = 1.01f * host::canvas_width / static_cast<float>(r.width());
            for (const auto& label : r.drawn_labels()) {
                for (const auto& line : label.lines) {
                    if (!inside(line, label.box, slack))
                        note(where + ": the text of " + label.path + " leaves its box " + text_of(label.box) +
                             " (a line at " + text_of(line) + ")");
                    else if (!inside(line, label.visible, slack))
                        note(where + ": the text of " + label.path + " is cut off at " + text_of(label.visible));
                }
            }
        }
        auto& scene = *m_t.runtime().scene();
        judge_texts(state, scene);
        const auto buttons = shown_buttons(scene);
        for (auto* b : buttons) {
            const auto r = view::canvas_rect(*b);
            if (r.w < smallest_target || r.h < smallest_target)
                note(state + ": " + b->path() + " is " + text_of(r) + ", smaller than a finger");
        }
        for (std::size_t i = 0; i < buttons.size(); ++i)
            for (std::size_t j = i + 1; j < buttons.size(); ++j)
                if (auto clash = clash_of(scene, *buttons[i], *buttons[j]); !clash.empty())
                    note(state + ": " + clash);
        const auto paths = notice_paths(scene);
        std::vector<host::Node*> notices;
        for (const auto& path : paths)
            if (auto n = m_t.runtime().find_node(path); n && n->shown_in_hierarchy())
                notices.push_back(n.get());
        // The front's own notice may come over any screen: judged as if it showed.
        std::vector<std::pair<std::string, CanvasRect>> notice_rects{{"the front's notice", view::notice_box()}};
        for (auto* n : notices)
            notice_rects.emplace_back("the notice " + n->path(), view::canvas_rect(*n));
        std::vector<std::pair<std::string, CanvasRect>> covered;
        covered.reserve(buttons.size() + 1);
        for (auto* b : buttons)
            covered.emplace_back(b->path(), view::canvas_rect(*b));
        if (m_t.host().ads().showing() != host::ShowingAd::none) {
            const auto close = view::ad_layout::close_button();
            covered.emplace_back("the ad's close button", close);
            if (close.w < smallest_target || close.h < smallest_target)
                note(state + ": the ad's close button is " + text_of(close) + ", smaller than a finger");
        }
        scene.walk([&](host::Node& n) {
            if (n.shown_in_hierarchy() && n.label() && !n.label()->text().empty() && !in_a_button(n) &&
                !paths.count(n.path()))
                covered.emplace_back("the title " + n.path(), view::canvas_rect(n));
        });
        for (const auto& [name, r] : notice_rects)
            for (const auto& [what, place] : covered)
                if (overlaps(r, place))
                    note(state + ": " + name + " " + text_of(r) + " covers " + what + " " + text_of(place));
        // The scene's notices of one event: a later one shown over an earlier
        // one's whole place replaces it for the eye; anything else shows two.
        for (std::size_t i = 0; i < notices.size(); ++i)
            for (std::size_t j = i + 1; j < notices.size(); ++j) {
                const auto ri = view::canvas_rect(*notices[i]), rj = view::canvas_rect(*notices[j]);
                const auto hides = [&](const host::Node& upper, const CanvasRect& ru, const CanvasRect& rl) {
                    return opaque(upper) && inside(rl, ru, 0);
                };
                const bool j_later = tree_order(scene, *notices[j]) > tree_order(scene, *notices[i]);
                const bool one = j_later ? hides(*notices[j], rj, ri) : hides(*notices[i], ri, rj);
                if (!one)
                    note(state + ": the notices " + notices[i]->path() + " and " + notices[j]->path() +
                         " show at once");
            }
        judge_reach(state);
        judge_mirror(state);
    }

    // What a screen reader and the keyboard find: a title, every button a
    // finger can reach by a name of its own (two share one only when they
    // do the same), nothing that a prompt or an ad covers, and the buttons
    // met row by row from the top.
    void judge_mirror(const std::string& state)
    {
        auto& host = m_t.host();
        const auto mirror = view::build_semantic_mirror(host);
        // A splash of one picture and a button has no text to title it.
        const auto* title = mirror.title();
        const bool texts = std::any_of(mirror.items.begin(), mirror.items.end(),
                                       [](const view::MirrorItem& i) { return i.role != view::MirrorRole::button; });
        if (texts && (!title || title->name.empty()))
            note(state + ": the screen has no title");
        auto& scene = *m_t.runtime().scene();
        const auto showing = host.ads().showing();
        const auto expected_front = showing == host::ShowingAd::rewarded       ? view::InFront::rewarded
                                    : showing == host::ShowingAd::interstitial ? view::InFront::interstitial
                                    : prompt_shown(scene)                      ? view::InFront::prompt
                                                                               : view::InFront::nothing;
        if (mirror.in_front != expected_front)
            note(state + ": the mirror tells the wrong thing in front");
        std::vector<const view::MirrorItem*> buttons;
        for (const auto& item : mirror.items) {
            if (item.role == view::MirrorRole::button)
                buttons.push_back(&item);
            if (showing != host::ShowingAd::none && !item.path.empty())
                note(state + ": " + item.path + " is in the mirror under the full-screen ad");
            if (mirror.in_front == view::InFront::prompt && !item.path.empty() &&
                item.path.rfind(mirror.prompt_path + "/", 0) != 0) {
                const auto prompt = m_t.runtime().find_node(mirror.prompt_path);
                const float mx = item.rect.x + item.rect.w / 2, my = item.rect.y + item.rect.h / 2;
                if (prompt && view::canvas_rect(*prompt).contains(mx, my))
                    note(state + ": " + item.path + " is in the mirror under the prompt " + mirror.prompt_path);
            }
            if (item.role == view::MirrorRole::button && item.name.empty())
                note(state + ": the button " + item.path + " has no name");
        }
        const auto calls_of = [&](const view::MirrorItem& b) {
            std::vector<std::string> out;
            if (auto node = m_t.runtime().find_node(b.path))
                for (const auto& call : node->part<host::ButtonPart>()->calls)
                    out.push_back(call.text());
            return out;
        };
        for (std::size_t i = 0; i < buttons.size(); ++i)
            for (std::size_t j = i + 1; j < buttons.size(); ++j)
                if (buttons[i]->name == buttons[j]->name &&
                    (buttons[i]->path.empty() || calls_of(*buttons[i]) != calls_of(*buttons[j])))
                    note(state + ": " + buttons[i]->path + " and " + buttons[j]->path + " share the name \"" +
                         buttons[i]->name + "\"");
        // Every button a finger reaches at its middle is there, itself or
        // as part of the button holding it.
        if (showing == host::ShowingAd::none)
            for (auto* b : shown_buttons(scene)) {
                const auto r = view::canvas_rect(*b);
                const auto target = view::press_target(host, r.x + r.w / 2, r.y + r.h / 2);
                if (target.taker != view::PressTaker::scene || target.hit.button != b)
                    continue;
                const bool listed = std::any_of(buttons.begin(), buttons.end(), [&](const view::MirrorItem* m) {
                    for (const host::Node* p = b; p; p = p->parent())
                        if (p->path() == m->path)
                            return true;
                    return false;
                });
                if (!listed)
                    note(state + ": " + b->path() + " can be tapped but is not in the mirror");
            }
        const auto order = mirror.focus_order();
        for (std::size_t i = 1; i < order.size(); ++i)
            if (order[i]->rect.y + order[i]->rect.h <= order[i - 1]->rect.y)
                note(state + ": the keyboard meets " + order[i]->path + " after " + order[i - 1]->path +
                     ", which lies below it");
    }

    // Sizes and contrast for a finger and an eye on a 360 px wide phone: every
    // text of the frame against what is drawn under it (the same frame drawn
    // without its texts, averaged over the text's lines), every bar's fill
    // against its track.
    void judge_reach(const std::string& state)
    {
        auto list = view::build_display_list(m_t.host(), {std::string{}, host::Notices::link_copied_text},
                                             view::LabelPaths::named);
        view::DisplayList plain;
        for (const auto& item : list.items)
            if (!std::holds_alternative<view::TextItem>(item))
                plain.items.push_back(item);
        auto& lines = m_renderers.front(); // drawn by judge() just now, at 540 x 960
        m_plain.draw(plain);
        const auto v = view::Viewport::fit(m_plain.width(), m_plain.height());
        for (std::size_t k = 0; k < list.items.size(); ++k) {
            const auto* text = std::get_if<view::TextItem>(&list.items[k]);
            if (!text)
                continue;
            const std::string name = text->label.empty() ? "the text \"" + text->text + "\"" : text->label;
            if (text->size < smallest_text - 0.01f)
                note(state + ": " + name + " is " + text_of(text->size / units_per_px) + " px");
            std::vector<CanvasRect> where;
            for (const auto& drawn : lines.drawn_labels())
                if (!text->label.empty() && drawn.path == text->label)
                    where = drawn.lines;
            if (where.empty()) // the front's own texts: the middle of their box
                where.push_back({text->box.x + text->box.w / 4, text->box.y + text->box.h / 2 - text->size / 2,
                                 text->box.w / 2, text->size});
            // Under a modal's backdrop a text is dimmed with what it stands
            // on: judged against the frame as it was drawn up to it.
            const front::Renderer* under = &m_plain;
            const auto later_over = [&](const view::DisplayItem& item) {
                const CanvasRect* r = nullptr;
                if (const auto* box = std::get_if<view::BoxItem>(&item))
                    r = &box->rect;
                else if (const auto* picture = std::get_if<view::PictureItem>(&item))
                    r = &picture->rect;
                return r &&
                       std::any_of(where.begin(), where.end(), [&](const CanvasRect& l) { return overlaps(l, *r); });
            };
            if (std::any_of(list.items.begin() + static_cast<std::ptrdiff_t>(k) + 1, list.items.end(), later_over)) {
                view::DisplayList before;
                for (std::size_t i = 0; i < k; ++i)
                    if (!std::holds_alternative<view::TextItem>(list.items[i]))
                        before.items.push_back(list.items[i]);
                m_before.draw(before);
                under = &m_before;
            }
            double r = 0, g = 0, b = 0;
            int count = 0;
            for (const auto& line : where)
                for (int y = static_cast<int>(v.to_pixels_y(line.y)); y < v.to_pixels_y(line.y + line.h); ++y)
                    for (int x = static_cast<int>(v.to_pixels_x(line.x)); x < v.to_pixels_x(line.x + line.w); ++x) {
                        if (x < 0 || y < 0 || x >= under->width() || y >= under->height())
                            continue;
                        const auto p = under->pixel(x, y);
                        r += linear(p.r);
                        g += linear(p.g);
                        b += linear(p.b);
                        ++count;
                    }
            if (count == 0)
                continue;
            const double ratio = contrast(luminance(text->color), luminance(r / count, g / count, b / count));
            if (ratio < text_contrast)
                note(state + ": " + name + " has a contrast of " + text_of(ratio) + " to what is under it");
        }
        m_t.runtime().scene()->walk([&](host::Node& n) {
            const auto* fill = n.part<host::ImagePart>();
            if (!fill || fill->fill_direction == host::FillDirection::none || !n.shown_in_hierarchy())
                return;
            for (const host::Node* up = n.parent(); up; up = up->parent())
                if (opaque(*up)) {
                    const double ratio = contrast(luminance(view::to_rgba(fill->color())),
                                                  luminance(view::to_rgba(up->part<host::ImagePart>()->color())));
                    if (ratio < bar_contrast)
                        note(state + ": the bar " + n.path() + " has a contrast of " + text_of(ratio) +
                             " to its track");
                    return;
                }
        });
    }

    // Everything found, one a line; empty when all is well.
    std::string findings() const
    {
        std::string out;
        for (const auto& f : m_findings)
            out += f + "\n";
        return out;
    }

private:
    void note(std::string finding) { m_findings.insert(std::move(finding)); }

    // Whether the text is the entry's in one of its languages.
    static bool is_form_of(const nlohmann::json& entry, const std::string& text)
    {
        return std::any_of(entry.begin(), entry.end(), [&](const nlohmann::json& form) { return form == text; });
    }

    // Every shown text of ours is the table's in the display language of
    // now: a label the scene file gives a word to names its key instead;
    // only a label the file leaves empty is a component's to fill, and one
    // that shows none of its key's texts has been written over by one (the
    // install word after a bar).
    void judge_texts(const std::string& state, host::Scene& scene)
    {
        auto& file = m_files[scene.file()];
        if (file.is_null())
            file = read_json(scene.file());
        const std::string code(display_language_code(current_display_language()));
        scene.walk([&](host::Node& n) {
            const auto* label = n.part<host::LabelPart>();
            if (!label || !n.shown_in_hierarchy() || label->text().empty())
                return;
            const auto* written = written_label(file, n.path());
            if (!written)
                return;
            if (written->contains("key")) {
                const auto key = (*written)["key"].get<std::string>();
                const auto entry = m_texts.find(key);
                if (entry == m_texts.end() || !entry->contains(code))
                    note(state + ": " + n.path() + " names the key " + key + ", which has no text in " + code);
                else if ((*entry)[code] != label->text() && is_form_of(*entry, label->text()))
                    note(state + ": " + n.path() + " shows \"" + label->text() + "\" where the table has \"" +
                         (*entry)[code].get<std::string>() + "\" in " + code);
            } else if (has_letter(written->value("text", ""))) {
                note(state + ": the text of " + n.path() + " is typed into the scene, not taken from the table");
            }
        });
    }

    // Two buttons share a place unless one holds the other (a star's lit
    // mark over its dim one) or a picture drawn between them hides the lower
    // one there (a prompt over the screen it was opened on).
    static std::string clash_of(const host::Scene& scene, const host::Node& a, const host::Node& b)
    {
        const auto ra = view::canvas_rect(a), rb = view::canvas_rect(b);
        if (!overlaps(ra, rb) || is_ancestor(a, b) || is_ancestor(b, a))
            return {};
        const float x0 = std::max(ra.x, rb.x), x1 = std::min(ra.x + ra.w, rb.x + rb.w);
        const float y0 = std::max(ra.y, rb.y), y1 = std::min(ra.y + ra.h, rb.y + rb.h);
        const auto stack = view::nodes_at(scene, (x0 + x1) / 2, (y0 + y1) / 2);
        const auto position = [&](const host::Node& n) {
            return std::find(stack.begin(), stack.end(), &n) - stack.begin();
        };
        const auto upper = std::min(position(a), position(b)), lower = std::max(position(a), position(b));
        if (lower == static_cast<std::ptrdiff_t>(stack.size()))
            return {}; // one of them does not reach there: a clipped part
        const host::Node& under = *stack[static_cast<std::size_t>(lower)];
        for (auto k = upper + 1; k < lower; ++k) {
            const host::Node& between = *stack[static_cast<std::size_t>(k)];
            if (draws_something(between) && !is_ancestor(between, under))
                return {};
        }
        return a.path() + " " + text_of(ra) + " and " + b.path() + " " + text_of(rb) + " share a place";
    }

    static std::size_t tree_order(const host::Scene& scene, const host::Node& node)
    {
        std::size_t at = 0, found = 0;
        scene.walk([&](host::Node& n) {
            if (&n == &node)
                found = at;
            ++at;
        });
        return found;
    }

    TestHost& m_t;
    nlohmann::json m_texts;
    std::map<std::string, nlohmann::json> m_files;
    std::array<front::Renderer, 2> m_renderers{front::Renderer{shipped_assets, 540, 960},
                                               front::Renderer{shipped_assets, 1080, 1920}};
    front::Renderer m_plain{shipped_assets, 540, 960};
    front::Renderer m_before{shipped_assets, 540, 960};
    std::set<std::string> m_findings;
};

// --- what the renderer tells of its labels, and clipping

struct LineCase {
    const char* name;
    const char* text;
    CanvasRect box;
    std::size_t lines;
    bool fits;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class DrawnLines : public testing::TestWithParam<LineCase> {};

TEST_P(DrawnLines, AreTheLinesTheTextWasWrappedIntoAndShowWhenItLeavesItsBox)
{
    const auto& c = GetParam();
    TestHost t;
    std::ostringstream scene;
    scene << R"({"name": "main", "rect": [0, 0, 1080, 1920], "children": [{"name": "t", "rect": [)" << c.box.x << ", "
          << c.box.y << ", " << c.box.w << ", " << c.box.h << R"(], "label": {"text": ")" << c.text
          << R"(", "size": 40, "align": "left"}}]})";
    ASSERT_TRUE(t.load(scene.str())) << t.log_text();
    for (int width : {540, 1080}) {
        front::Renderer r(t.asset_dir(), width, width * 16 / 9);
        r.set_label_layout(front::LabelLayout::kept);
        r.draw(t.host());
        ASSERT_EQ(r.drawn_labels().size(), 1u);
        const auto& label = r.drawn_labels().front();
        EXPECT_EQ(label.path, "main/t");
        ASSERT_EQ(label.lines.size(), c.lines) << "at " << width;
        const float slack = 2.02f * 540 / static_cast<float>(width);
        bool fits = true;
        for (std::size_t i = 0; i < label.lines.size(); ++i) {
            const auto& line = label.lines[i];
            fits = fits && inside(line, label.box, slack);
            EXPECT_GT(line.w, 0) << "line " << i;
            if (i > 0) {
                EXPECT_GE(line.y, label.lines[i - 1].y + label.lines[i - 1].h - slack) << "lines follow each other";
            }
        }
        EXPECT_EQ(fits, c.fits) << "at " << width;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, DrawnLines,
    // No two of the words fit on one line of 200; the blank line is a JSON "\n\n".
    testing::Values(LineCase{"one_word", "Saved", {100, 100, 600, 80}, 1, true},
                    LineCase{"wrapped", "Gallery Gallery Gallery Gallery", {100, 100, 200, 400}, 4, true},
                    LineCase{"taller_than_its_box", "Gallery Gallery Gallery Gallery", {100, 100, 200, 120}, 4, false},
                    LineCase{"a_blank_line_between", "above\\n\\nbelow", {100, 100, 600, 200}, 2, true}),
    [](const testing::TestParamInfo<LineCase>& c) { return std::string(c.param.name); });

TEST(Screens, LabelLayoutIsKeptOnlyWhenAskedFor)
{
    TestHost t;
    ASSERT_TRUE(t.load(R"({"name": "main", "rect": [0, 0, 1080, 1920], "children": [
        {"name": "t", "rect": [0, 0, 1080, 100], "label": {"text": "Saved", "size": 40}},
        {"name": "empty", "rect": [0, 100, 1080, 100], "label": {"text": "", "size": 40}}]})"))
        << t.log_text();
    front::Renderer r(t.asset_dir(), 540, 960);
    r.draw(t.host());
    EXPECT_TRUE(r.drawn_labels().empty());
    r.set_label_layout(front::LabelLayout::kept);
    r.draw(t.host());
    r.draw(t.host());
    EXPECT_EQ(r.drawn_labels().size(), 1u) << "one frame's labels, those with a text";
    r.set_label_layout(front::LabelLayout::not_kept);
    EXPECT_TRUE(r.drawn_labels().empty());
}

// A window of 200 x 200 at (400, 400) holding a red square moved half out of
// it at the top, a label inside it and a button that lies wholly outside.
constexpr const char* clipping_scene = R"({"name": "main", "rect": [0, 0, 1080, 1920], "image": {"color": "#FFFFFF"},
    "children": [
      {"name": "under", "rect": [300, 200, 400, 200], "image": {"color": "#0000FF"},
       "button": {"calls": []}},
      {"name": "window", "clip": true, "rect": [400, 400, 200, 200], "children": [
        {"name": "square", "rect": [0, -100, 200, 200], "image": {"color": "#FF0000"}},
        {"name": "gone", "rect": [0, -400, 200, 100], "image": {"color": "#00C000"}, "button": {"calls": []}},
        {"name": "text", "rect": [0, -60, 200, 100], "label": {"text": "Hi", "size": 40}}]},
      {"name": "after", "rect": [700, 500, 100, 100], "image": {"color": "#00C000"}}]})";

TEST(Screens, AClippingNodeKeepsWhatItHoldsInsideItForTheEyeAndTheFinger)
{
    TestHost t;
    ASSERT_TRUE(t.load(clipping_scene)) << t.log_text();
    front::Renderer r(t.asset_dir(), 540, 960);
    r.set_label_layout(front::LabelLayout::kept);
    r.draw(t.host());
    const auto v = view::Viewport::fit(r.width(), r.height());
    const auto at = [&](float x, float y) {
        return r.pixel(static_cast<int>(v.to_pixels_x(x)), static_cast<int>(v.to_pixels_y(y)));
    };
    EXPECT_EQ(at(500, 450), (view::Rgb{0xFF, 0x00, 0x00})) << "inside the window";
    EXPECT_EQ(at(500, 350), (view::Rgb{0x00, 0x00, 0xFF})) << "above it, what lies under shows";
    EXPECT_EQ(at(500, 50), (view::Rgb{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(at(750, 550), (view::Rgb{0x00, 0xC0, 0x00})) << "what follows the window is drawn whole";

    ASSERT_EQ(r.drawn_labels().size(), 1u);
    const auto& label = r.drawn_labels().front();
    EXPECT_FLOAT_EQ(label.visible.y, 400);
    EXPECT_FLOAT_EQ(label.visible.h, 200);
    ASSERT_FALSE(label.lines.empty());
    EXPECT_LT(label.lines.front().y, label.visible.y) << "a label half out of the window is cut off";

    auto& scene = *t.runtime().scene();
    EXPECT_EQ(view::button_at(scene, 500, 350), t.runtime().find_node("main/under").get())
        << "the clipped part of the square takes no press";
    EXPECT_EQ(view::button_at(scene, 500, 50), nullptr) << "nor the button wholly outside";
}

TEST(Screens, AClipThatIsNotTrueOrFalseIsRefused)
{
    TestHost t;
    EXPECT_FALSE(t.load(R"({"name": "main", "children": [{"name": "w", "clip": 1}]})"));
    EXPECT_NE(t.log_text().find("/children/0/clip: expected true or false"), std::string::npos) << t.log_text();
}

// --- the shipped scenes

constexpr std::array<const char*, 10> main_screens{"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9", "s10"};

// As the screen controller switches: every screen hidden, then the one
// shown; its components first run in the frame after.
void show_only(TestHost& t, const std::string& screen)
{
    for (const char* s : main_screens)
        t.runtime().find_node(std::string("main/") + s)->set_shown(false);
    t.runtime().find_node("main/" + screen)->set_shown(true);
    t.frames(1);
}

void load(TestHost& t, AppStatics& statics, int index)
{
    statics.start_over();
    ASSERT_TRUE(t.runtime().load_scene(index)) << t.log_text();
    t.frames(1);
}

struct LanguageCase {
    platform::SystemLanguage language;
    const char* code;
};

void PrintTo(const LanguageCase& c, std::ostream* out) { *out << c.code; }

class EveryScreen : public testing::TestWithParam<LanguageCase> {
protected:
    AppStatics statics;
    TestHost t{shipped(GetParam().language)};
    ScreenJudge judge{t};
};

TEST_P(EveryScreen, OfTheCatalogueFitsItsTextsAndLeavesEachButtonItsOwnPlace)
{
    // The second paragraph is filled once a scene, so each add-on has a scene of its own.
    for (int mod = 1; mod <= 3; ++mod) {
        load(t, statics, 2);
        if (mod == 1)
            judge.judge("the start-up screen");
        Tarnowick::Ads::SelectMod::MOD = mod;
        show_only(t, "s3");
        const std::string page = "add-on " + std::to_string(mod) + "'s page";
        judge.judge(page);
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(t.runtime().drag("main/s3/shots", 0, 1));
        judge.judge(page + ", its screenshots dragged up to the end");
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(t.runtime().drag("main/s3/shots", 0, -1));
        judge.judge(page + ", its screenshots dragged down to the end");
    }

    // The rating prompt opens with the catalogue, over it.
    show_only(t, "s2");
    ASSERT_TRUE(t.runtime().find_node("main/rate/panel")->shown_in_hierarchy());
    judge.judge("the rating prompt");
    t.click("main/rate/panel/star3");
    judge.judge("the rating prompt at three stars");
    t.click("main/rate/panel/star5");
    judge.judge("the rating prompt at five stars");
    t.click("main/rate/panel/x");
    for (const char* screen : {"s2", "s4", "s5", "s7", "s8", "s10"}) {
        show_only(t, screen);
        judge.judge(std::string("screen ") + screen);
    }
    for (int skin = 1; skin <= 4; ++skin) {
        Tarnowick::Ads::SelectMod::SKIN = skin;
        show_only(t, "s6");
        judge.judge("skin " + std::to_string(skin) + "'s page");
    }
    show_only(t, "s9");
    judge.judge("the rating screen");
    t.click("main/s9/stars/star2");
    judge.judge("the rating screen at two stars");
    t.click("main/s9/stars/star4");
    judge.judge("the rating screen at four stars");

    // Both notices up at once: the controller's (a second after its button)
    // and the skin page's (at once), over whichever screen is showing.
    show_only(t, "s4");
    t.click("main/s4/where");
    show_only(t, "s6");
    t.run(0.9);
    t.click("main/s6/where");
    t.run(0.2);
    for (const char* screen : main_screens) {
        show_only(t, screen);
        judge.judge(std::string("screen ") + screen + " with both notices");
    }

    // A skin saved as a person saves it: its button, the video over the
    // page, the catalogue the app returns to and the notices of that save.
    t.run(16); // until the notices are gone and the app has loaded its videos
    Tarnowick::Ads::SelectMod::SKIN = 1;
    show_only(t, "s6");
    t.click("main/s6/one/save");
    t.frames(1);
    ASSERT_EQ(t.host().ads().showing(), host::ShowingAd::rewarded) << t.log_text();
    for (int step = 0; step <= 20; ++step) {
        judge.judge("the skin save, " + std::to_string(step * 0.5) + " s after its button");
        t.run(0.5);
    }
    EXPECT_EQ(judge.findings(), "");
}

TEST_P(EveryScreen, OfTheSplashesGuidesExportsAndSampleFitsItsTextsAndLeavesEachButtonItsOwnPlace)
{
    for (int index : {0, 1, 11, 16, 21, 30}) {
        load(t, statics, index);
        judge.judge("scene " + std::to_string(index));
    }
    for (int index : {10, 15, 20}) {
        load(t, statics, index);
        const std::string scene = "scene " + std::to_string(index);
        judge.judge(scene);
        // Its progress run, and the rating prompt some of them open as it ends.
        t.click("guide/install");
        t.run(2.5);
        judge.judge(scene + " half way through its progress");
        t.run(3);
        judge.judge(scene + " after its progress");
        if (auto panel = t.runtime().find_node("guide/rate/panel")) {
            panel->set_shown(true);
            judge.judge(scene + " with the rating prompt");
            t.click("guide/rate/panel/star1");
            judge.judge(scene + " with the rating prompt at one star");
        }
    }
    EXPECT_EQ(judge.findings(), "");
}

// Arabic reads from the right: a text of ours that the scene sets at the
// left edge starts at the right one in Arabic, each of its lines ending
// there, and stays at the left in the other languages.
TEST(Screens, ArabicTextsOfOursStandAtTheRightEdgeOfTheirBoxes)
{
    struct AlignCase {
        int scene;
        const char* screen; // shown in the main scene; null elsewhere
        const char* label;
    };
    const AlignCase cases[] = {{2, "s2", "main/s2/header"},    {2, "s2", "main/s2/cards/mod1/hint"},
                               {2, "s4", "main/s4/header"},    {2, "s9", "main/s9/header"},
                               {10, nullptr, "guide/header"},  {10, nullptr, "guide/steps"},
                               {11, nullptr, "export/header"}, {30, nullptr, "sample/header"}};
    for (auto language :
         {platform::SystemLanguage::arabic, platform::SystemLanguage::english, platform::SystemLanguage::russian}) {
        const bool arabic = language == platform::SystemLanguage::arabic;
        AppStatics statics;
        TestHost t{shipped(language)};
        for (const auto& c : cases) {
            load(t, statics, c.scene);
            if (c.screen)
                show_only(t, c.screen);
            front::Renderer r(shipped_assets, 540, 960);
            r.set_label_layout(front::LabelLayout::kept);
            r.draw(t.host());
            const auto& drawn = r.drawn_labels();
            const auto label =
                std::find_if(drawn.begin(), drawn.end(), [&](const auto& l) { return l.path == c.label; });
            ASSERT_NE(label, drawn.end()) << c.label;
            ASSERT_FALSE(label->lines.empty()) << c.label;
            // The text's ink, all lines together; a glyph's side bearing
            // keeps it a few units from the edge.
            float left = label->box.x + label->box.w, right = label->box.x;
            for (const auto& line : label->lines) {
                left = std::min(left, line.x);
                right = std::max(right, line.x + line.w);
            }
            const float slack = 12;
            if (arabic)
                EXPECT_NEAR(right, label->box.x + label->box.w, slack)
                    << c.label << " in Arabic ends at the right edge";
            else
                EXPECT_NEAR(left, label->box.x, slack) << c.label << " starts at the left edge";
        }
    }
}

TEST(Screens, DraggingTheScreenshotsToEitherEndChangesNothingOutsideTheirStrip)
{
    AppStatics statics;
    TestHost t{shipped(platform::SystemLanguage::english)};
    load(t, statics, 2);
    show_only(t, "s3");
    front::Renderer r(shipped_assets, 540, 960);
    r.draw(t.host());
    std::vector<view::Rgb> before;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            before.push_back(r.pixel(x, y));
    const auto viewport = view::canvas_rect(*t.runtime().find_node("main/s3/shots"));
    const auto v = view::Viewport::fit(r.width(), r.height());
    for (float dy : {1.0f, -1.0f}) {
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(t.runtime().drag("main/s3/shots", 0, dy));
        r.draw(t.host());
        int changed = 0;
        std::size_t at = 0;
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x, ++at)
                if (!viewport.contains(v.to_canvas_x(x + 0.5f), v.to_canvas_y(y + 0.5f)) && r.pixel(x, y) != before[at])
                    ++changed;
        EXPECT_EQ(changed, 0) << "pixels outside the strip after dragging " << (dy > 0 ? "up" : "down");
    }
}

// The node a component of `type` on `holder` has its `field` bound to.
std::shared_ptr<host::Node> bound_node(TestHost& t, const host::Node& holder, const std::string& type,
                                       const std::string& field)
{
    for (const auto& slot : t.runtime().scene()->slots())
        if (slot.node == &holder && slot.type->name == type)
            for (const auto& f : slot.type->fields)
                if (f.name == field && f.paths)
                    for (const auto& path : f.paths(*slot.component))
                        return t.runtime().find_node(path);
    return nullptr;
}

// How much of the screenshots' box shows the screenshots themselves: the
// share of its pixels that change when the pictures the strip shows are
// hidden (what is left then is the strip's own backing and the page).
double share_of_box_showing_pictures(TestHost& t, front::Renderer& r, const host::Node& box, host::Node& strip)
{
    r.draw(t.host());
    std::vector<view::Rgb> with;
    const auto area = view::canvas_rect(box);
    const auto v = view::Viewport::fit(r.width(), r.height());
    const int x0 = static_cast<int>(v.to_pixels_x(area.x)), x1 = static_cast<int>(v.to_pixels_x(area.x + area.w));
    const int y0 = static_cast<int>(v.to_pixels_y(area.y)), y1 = static_cast<int>(v.to_pixels_y(area.y + area.h));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            with.push_back(r.pixel(x, y));
    std::vector<host::Node*> pictures;
    for (const auto& child : strip.children())
        if (child->shown_in_hierarchy() && child->part<host::ImagePart>())
            pictures.push_back(child.get());
    for (auto* p : pictures)
        p->set_shown(false);
    r.draw(t.host());
    for (auto* p : pictures)
        p->set_shown(true);
    std::size_t at = 0, differing = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++at)
            if (r.pixel(x, y) != with[at])
                ++differing;
    return with.empty() ? 0.0 : static_cast<double>(differing) / static_cast<double>(with.size());
}

// The strip is dragged by fixed steps between two limits whatever the drag's
// size: wherever it stands between them, its box shows pictures, not an
// empty strip. Walked step by step from one limit to the other and back, on
// each add-on's page, drawn at phone size.
TEST(Screens, TheScreenshotsFillTheirBoxAtEveryPositionTheirDragReaches)
{
    AppStatics statics;
    TestHost t{shipped(platform::SystemLanguage::english)};
    front::Renderer r(shipped_assets, 540, 960);
    // A quarter of the box: a picture standing in it, not a sliver of one.
    constexpr double least_share = 0.25;
    for (int mod = 1; mod <= 3; ++mod) {
        load(t, statics, 2);
        Tarnowick::Ads::SelectMod::MOD = mod;
        show_only(t, "s3");
        const auto box = t.runtime().find_node("main/s3/shots");
        ASSERT_TRUE(box);
        const auto strip = bound_node(t, *box, "ScrollImage", "image");
        ASSERT_TRUE(strip) << "the scroller of main/s3/shots has no picture";
        // One drag; true when it moved nothing, at a limit.
        const auto at_limit = [&](float dy) {
            const float y = strip->local_position().y;
            EXPECT_TRUE(t.runtime().drag("main/s3/shots", 0, dy));
            return strip->local_position().y == y;
        };
        std::string empty_at;
        const auto look = [&](const std::string& where) {
            const double share = share_of_box_showing_pictures(t, r, *box, *strip);
            if (share < least_share)
                empty_at += where + " (y " + std::to_string(strip->local_position().y) +
                            "): " + std::to_string(share * 100) + " %\n";
        };
        // Down to the lower limit first (a sideways drag counts as downward).
        for (int i = 0; i < 200 && !at_limit(0); ++i) {}
        look("the lower limit");
        int steps = 0;
        for (; steps < 200 && !at_limit(1); ++steps)
            look("step " + std::to_string(steps + 1) + " upward");
        ASSERT_LT(steps, 200) << "the strip never reached its upper limit";
        EXPECT_GT(steps, 1) << "the strip does not move";
        look("the upper limit");
        for (int i = 0; i < 200 && !at_limit(-1); ++i)
            look("step " + std::to_string(i + 1) + " downward");
        EXPECT_EQ(empty_at, "") << "add-on " << mod << ": the box shows too little picture";
    }
}

// Where the other titles of a screen take the theme's title colour, the
// add-on's name does too.
TEST(Screens, AddOnNamesTakeTheTitleColourOfTheirScreens)
{
    AppStatics statics;
    TestHost t{shipped(platform::SystemLanguage::english)};
    struct NameCase {
        int scene;
        const char* name;
        const char* header;
    };
    for (const auto& c : {NameCase{10, "guide/title", "guide/header"}, NameCase{15, "guide/title", "guide/header"},
                          NameCase{20, "guide/title", "guide/header"}, NameCase{11, "export/title", "export/header"},
                          NameCase{16, "export/title", "export/header"}, NameCase{21, "export/title", "export/header"},
                          NameCase{2, "main/s2/cards/mod1/title", "main/s2/header"}}) {
        load(t, statics, c.scene);
        if (c.scene == 2)
            show_only(t, "s2"); // the catalogue's names are filled when it first shows
        const auto name = t.runtime().find_node(c.name)->label();
        const auto header = t.runtime().find_node(c.header)->label();
        ASSERT_FALSE(name->text().empty()) << c.name;
        const auto a = name->color(), b = header->color();
        EXPECT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a)
            << "scene " << c.scene << ": " << c.name << " is not in the colour of " << c.header;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreen,
                         testing::Values(LanguageCase{platform::SystemLanguage::english, "en"},
                                         LanguageCase{platform::SystemLanguage::russian, "ru"},
                                         LanguageCase{platform::SystemLanguage::spanish, "es"},
                                         LanguageCase{platform::SystemLanguage::portuguese, "pt"},
                                         LanguageCase{platform::SystemLanguage::arabic, "ar"}),
                         [](const testing::TestParamInfo<LanguageCase>& c) { return std::string(c.param.code); });

} // namespace
