// The semantic mirror of small scenes: what of them a person can perceive
// and operate, by name, and in which order the keyboard meets the buttons.
#include "support/test_host.h"
#include "view/semantic_mirror.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// "role name @path", one an item, in the mirror's order.
std::string listed(const view::SemanticMirror& m)
{
    std::ostringstream out;
    for (const auto& item : m.items) {
        const char* role = item.role == view::MirrorRole::title  ? "title"
                           : item.role == view::MirrorRole::text ? "text"
                                                                 : "button";
        out << role << " " << item.name << " @" << item.path << "\n";
    }
    return out.str();
}

// A screen with a title, a card named by its labels, a row of picture-only
// stars, a lone picture-only button in a group with a caption, a hidden
// button, one scrolled out of its clipping box and one under a banner strip
// of another button drawn over it.
constexpr const char* screen = R"({"name": "main", "rect": [0, 0, 1080, 1920], "image": {"color": "#101010"},
  "children": [
    {"name": "head", "rect": [0, 100, 1080, 120], "label": {"text": "Add-ons", "size": 80}},
    {"name": "card", "rect": [60, 300, 960, 300], "image": {"color": "#202020"}, "button": {"calls": []},
     "children": [{"name": "art", "rect": [0, 0, 400, 300], "image": {"color": "#FF0000"}},
                  {"name": "title", "rect": [420, 0, 500, 150], "label": {"text": "Torch", "size": 50}},
                  {"name": "gone", "shown": false, "rect": [420, 150, 500, 150], "label": {"text": "Old"}},
                  {"name": "hint", "rect": [420, 150, 500, 150], "label": {"text": "Tap for details", "size": 30}}]},
    {"name": "stars", "rect": [90, 700, 900, 150], "children": [
      {"name": "s1", "rect": [0, 0, 150, 150], "image": {"color": "#FFFF00"}, "button": {"calls": []}},
      {"name": "s2", "rect": [150, 0, 150, 150], "image": {"color": "#FFFF00"}, "button": {"calls": []},
       "children": [{"name": "on", "rect": [0, 0, 150, 150], "image": {"color": "#FFFFFF"},
                     "button": {"calls": []}}]},
      {"name": "s3", "rect": [300, 0, 150, 150], "image": {"color": "#FFFF00"}, "button": {"calls": []}}]},
    {"name": "tile", "rect": [60, 900, 465, 400], "children": [
      {"name": "pic", "rect": [0, 0, 465, 300], "image": {"color": "#00FF00"}, "button": {"calls": []}},
      {"name": "name", "rect": [0, 300, 465, 100], "label": {"text": "Skin 3", "size": 40}}]},
    {"name": "hidden", "shown": false, "rect": [555, 900, 465, 400], "image": {"color": "#0000FF"},
     "button": {"calls": []}, "children": [{"name": "l", "rect": [0, 0, 465, 400], "label": {"text": "Hidden"}}]},
    {"name": "window", "clip": true, "rect": [0, 1400, 1080, 200], "children": [
      {"name": "away", "rect": [60, -300, 960, 144], "image": {"color": "#0000FF"}, "button": {"calls": []},
       "children": [{"name": "l", "rect": [0, 0, 960, 144], "label": {"text": "Scrolled away"}}]},
      {"name": "half", "rect": [60, -72, 960, 144], "image": {"color": "#0000FF"}, "button": {"calls": []},
       "children": [{"name": "l", "rect": [0, 0, 960, 144], "label": {"text": "Half in"}}]}]},
    {"name": "under", "rect": [60, 1650, 960, 144], "image": {"color": "#0000FF"}, "button": {"calls": []},
     "children": [{"name": "l", "rect": [0, 0, 960, 144], "label": {"text": "Under"}}]},
    {"name": "over", "rect": [0, 1620, 1080, 200], "image": {"color": "#333333"}, "button": {"calls": []},
     "children": [{"name": "l", "rect": [0, 0, 1080, 200], "label": {"text": "Over"}}]}]})";

TEST(SemanticMirror, HoldsWhatShowsByTheNamesAPersonReadsAndLeavesOutWhatIsHiddenCutOffOrCovered)
{
    TestHost t;
    ASSERT_TRUE(t.load(screen)) << t.log_text();
    const auto m = view::build_semantic_mirror(t.host());
    EXPECT_EQ(listed(m),
              "title Add-ons @main/head\n"
              "button Torch Tap for details @main/card\n"
              "button 1 @main/stars/s1\n"
              "button 2 @main/stars/s2\n"
              "button 3 @main/stars/s3\n"
              "button Skin 3 @main/tile/pic\n"
              "text Skin 3 @main/tile/name\n"
              "button Half in @main/window/half\n"
              "button Over @main/over\n");
    EXPECT_EQ(m.in_front, view::InFront::nothing);
    const auto half = std::find_if(m.items.begin(), m.items.end(),
                                   [](const view::MirrorItem& i) { return i.path == "main/window/half"; });
    ASSERT_NE(half, m.items.end());
    EXPECT_EQ(half->rect, (view::CanvasRect{60, 1400, 960, 72})) << "only what shows inside its box";
}

// The same screen with a prompt opened over it: a backdrop over the whole
// canvas and a panel on it.
TEST(SemanticMirror, OfAPromptHoldsThePromptAloneAndSaysItIsInFront)
{
    std::string scene = screen;
    scene.insert(scene.rfind("]}"), R"(,
    {"name": "rate", "children": [
      {"name": "grey", "rect": [0, 0, 1080, 1920], "image": {"color": "#00000080"}},
      {"name": "panel", "rect": [90, 560, 900, 700], "image": {"color": "#BEBEBE"}, "children": [
        {"name": "title", "rect": [0, 40, 900, 64], "label": {"text": "Enjoying the app?", "size": 60}},
        {"name": "x", "rect": [740, 16, 144, 144], "image": {"color": "#FF0000"}, "button": {"calls": []},
         "children": [{"name": "l", "rect": [0, 0, 144, 144], "label": {"text": "X"}}]}]}]})");
    TestHost t;
    ASSERT_TRUE(t.load(scene)) << t.log_text();
    const auto m = view::build_semantic_mirror(t.host());
    EXPECT_EQ(listed(m),
              "title Enjoying the app? @main/rate/panel/title\n"
              "button X @main/rate/panel/x\n");
    EXPECT_EQ(m.in_front, view::InFront::prompt);
    EXPECT_EQ(m.prompt_path, "main/rate");
    // Without its backdrop the panel still takes the presses of what lies
    // under it, while the buttons beside it stay within reach.
    t.runtime().find_node("main/rate/grey")->set_shown(false);
    const auto panel = view::build_semantic_mirror(t.host());
    EXPECT_EQ(listed(panel),
              "text Add-ons @main/head\n"
              "button Torch Tap for details @main/card\n"
              "button Half in @main/window/half\n"
              "button Over @main/over\n"
              "title Enjoying the app? @main/rate/panel/title\n"
              "button X @main/rate/panel/x\n");
    EXPECT_EQ(panel.in_front, view::InFront::prompt);
    EXPECT_EQ(panel.prompt_path, "main/rate/panel");
    t.runtime().find_node("main/rate")->set_shown(false);
    EXPECT_EQ(view::build_semantic_mirror(t.host()).in_front, view::InFront::nothing);
}

struct OrderCase {
    const char* name;
    const char* texts; // the labels of the four buttons, in tree order
    const char* order; // their paths, as the keyboard meets them
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class FocusOrder : public testing::TestWithParam<OrderCase> {};

// Four buttons in two rows of two, listed out of place in the tree; the
// lower one of the first row stands a little lower than its neighbour.
TEST_P(FocusOrder, GoesRowByRowFromTheTopEachRowInReadingDirection)
{
    const auto& c = GetParam();
    std::string texts = c.texts;
    std::string label[4];
    for (auto& l : label) {
        const auto comma = texts.find(',');
        l = texts.substr(0, comma);
        texts = comma == std::string::npos ? "" : texts.substr(comma + 1);
    }
    std::ostringstream scene;
    const char* rects[4] = {"[555, 800, 465, 144]", "[60, 300, 465, 144]", "[60, 800, 465, 144]",
                            "[555, 330, 465, 144]"};
    scene << R"({"name": "main", "rect": [0, 0, 1080, 1920], "children": [)";
    for (int i = 0; i < 4; ++i)
        scene
            << (i ? "," : "") << R"({"name": "b)" << i << R"(", "rect": )" << rects[i]
            << R"(, "image": {"color": "#0000FF"}, "button": {"calls": []}, "children": [{"name": "l", "rect": [0, 0, 465, 144], "label": {"text": ")"
            << label[i] << R"("}}]})";
    scene << "]}";
    TestHost t;
    ASSERT_TRUE(t.load(scene.str())) << t.log_text();
    const auto m = view::build_semantic_mirror(t.host());
    std::string order;
    for (const auto* b : m.focus_order())
        order += (order.empty() ? "" : " ") + b->path;
    EXPECT_EQ(order, c.order);
}

INSTANTIATE_TEST_SUITE_P(
    SemanticMirror, FocusOrder,
    testing::Values(OrderCase{"left_to_right", "Four,One,Three,Two", "main/b1 main/b3 main/b2 main/b0"},
                    OrderCase{"right_to_left",
                              "\xd8\xa3\xd8\xb1\xd8\xa8\xd8\xb9\xd8\xa9,\xd9\x88\xd8\xa7\xd8\xad\xd8\xaf,"
                              "\xd8\xab\xd9\x84\xd8\xa7\xd8\xab\xd8\xa9,\xd8\xa7\xd8\xab\xd9\x86\xd8\xa7\xd9\x86",
                              "main/b3 main/b1 main/b0 main/b2"},
                    OrderCase{"digits_read_either_way", "4,1,3,2", "main/b1 main/b3 main/b2 main/b0"}),
    [](const testing::TestParamInfo<OrderCase>& c) { return std::string(c.param.name); });

} // namespace
