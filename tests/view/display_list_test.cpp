// The display list: what a frame shows, item by item, in the order a back
// end draws it, made from a real host running small scene fixtures.
#include "support/test_host.h"
#include "view/display_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using view::BoxItem;
using view::DisplayList;
using view::PictureItem;
using view::Rgba;
using view::TextItem;

// One line a item, for comparing lists in failure messages.
std::string describe(const DisplayList& list)
{
    std::string out;
    for (const auto& item : list.items) {
        auto rect = [](const view::CanvasRect& r) {
            return std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.w)) + "x" +
                   std::to_string(int(r.h));
        };
        if (const auto* box = std::get_if<BoxItem>(&item))
            out += "box " + rect(box->rect) + " a" + std::to_string(box->color.a) +
                   (box->extent == view::BoxExtent::whole_target ? " whole" : "") + "\n";
        else if (const auto* pic = std::get_if<PictureItem>(&item))
            out += "picture " + pic->picture + " " + rect(pic->rect) + "\n";
        else if (const auto* text = std::get_if<TextItem>(&item))
            out += "text \"" + text->text + "\" " + rect(text->box) + "\n";
    }
    return out;
}

// A screen with a nested button (picture, label), a hidden subtree and a
// flat backdrop: tree order, offsets by the parents and hidden parts left out.
constexpr const char* screen = R"({
  "name": "main", "rect": [0, 0, 1080, 1920], "image": {"color": "#102030"},
  "children": [
    {"name": "panel", "rect": [100, 200, 800, 600],
     "children": [
       {"name": "go", "rect": [10, 20, 300, 100], "image": {"picture": "ui/go.png"},
        "button": {"calls": []},
        "children": [{"name": "caption", "rect": [0, 0, 300, 100],
                      "label": {"text": "GO", "size": 40, "color": "#FFFFFF", "align": "left"}}]}
     ]},
    {"name": "hidden", "shown": false, "rect": [0, 0, 50, 50], "image": {"color": "#FF0000"},
     "children": [{"name": "inner", "rect": [0, 0, 10, 10], "quad": {"color": "#00FF00"}}]},
    {"name": "swatch", "rect": [0, 1800, 1080, 120], "quad": {"color": "#00FF0080"}}
  ]
})";

TEST(DisplayList, ShownNodesInTreeOrderAtTheirCanvasPlaces)
{
    TestHost t;
    ASSERT_TRUE(t.load(screen)) << t.log_text();
    const DisplayList list = view::build_display_list(t.host());
    EXPECT_EQ(describe(list),
              "box 0,0 1080x1920 a255 whole\n"
              "box 0,0 1080x1920 a255\n"
              "picture ui/go.png 110,220 300x100\n"
              "text \"GO\" 110,220 300x100\n"
              "box 0,1800 1080x120 a128\n");
    const auto& swatch = std::get<BoxItem>(list.items.back());
    EXPECT_EQ(swatch.color, (Rgba{0, 255, 0, 128}));
}

TEST(DisplayList, ClippingNodeCutsItsSubtreeToItsRectangle)
{
    TestHost t;
    ASSERT_TRUE(t.load(R"({
      "name": "main", "rect": [0, 0, 1080, 1920],
      "children": [
        {"name": "view", "clip": true, "rect": [100, 100, 400, 200],
         "children": [
           {"name": "content", "rect": [0, 150, 400, 400], "quad": {"color": "#FF0000"},
            "children": [{"name": "inner", "clip": true, "rect": [300, 0, 400, 100], "quad": {"color": "#00FF00"}}]}
         ]},
        {"name": "after", "rect": [0, 1000, 10, 10], "quad": {"color": "#0000FF"}},
        {"name": "away", "clip": true, "rect": [0, 2000, 100, 100],
         "children": [{"name": "unseen", "rect": [0, -2000, 100, 100], "quad": {"color": "#FFFFFF"}}]}
      ]
    })"))
        << t.log_text();
    const DisplayList list = view::build_display_list(t.host());
    // The clearing box, the view's two, the one after it; a clipping node off
    // the canvas shows nothing of its subtree, wherever its children are.
    ASSERT_EQ(list.items.size(), 4u) << describe(list);
    const struct {
        std::size_t item;
        view::CanvasRect clip;
    } cases[] = {
        {1, {100, 100, 400, 200}}, // the content, cut to the view
        {2, {400, 250, 100, 50}},  // inside both: the overlap of the two
        {3, {0, 0, 1080, 1920}},   // after the view: the canvas again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const auto& clip = std::get<BoxItem>(list.items[c.item]).clip;
        EXPECT_EQ(clip.area, view::DrawArea::canvas);
        EXPECT_TRUE(view::same_rect(clip.rect, c.clip))
            << clip.rect.x << "," << clip.rect.y << " " << clip.rect.w << "x" << clip.rect.h;
    }
}

TEST(DisplayList, PressedButtonIsShadedOverItsChildrenOnly)
{
    TestHost t;
    ASSERT_TRUE(t.load(screen)) << t.log_text();
    const struct {
        const char* pressed;
        bool shaded;
    } cases[] = {{"main/panel/go", true}, {"main/panel", false}, {"main/panel/go/caption", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed);
        const DisplayList list = view::build_display_list(t.host(), {c.pressed, {}});
        // The shade comes right after the button's caption, before the swatch.
        const auto& after_caption = list.items.at(4);
        const auto* shade = std::get_if<BoxItem>(&after_caption);
        const bool is_shade = shade && shade->color == Rgba{0, 0, 0, 80};
        EXPECT_EQ(is_shade, c.shaded) << describe(list);
        if (is_shade) {
            EXPECT_EQ(shade->rect.x, 110);
            EXPECT_EQ(shade->rect.w, 300);
        }
    }
}

TEST(DisplayList, BarsShowTheirFilledShare)
{
    // The amount is set as a component sets it, so it may lie outside 0..1.
    const struct {
        const char* what;
        const char* image;
        float amount;
        // The item drawn: a box of the share, or the picture with its fill; none.
        std::optional<view::CanvasRect> box;
        bool picture;
        float fill;
    } cases[] = {
        {"flat from the left", R"({"fill_direction": "horizontal"})", 0.25f, {{0, 0, 100, 40}}, false, 0},
        {"flat from the bottom", R"({"fill_direction": "vertical"})", 0.5f, {{0, 20, 400, 20}}, false, 0},
        {"picture keeps its rectangle",
         R"({"picture": "ui/bar.png", "fill_direction": "horizontal"})",
         0.75f,
         {{0, 0, 400, 40}},
         true,
         0.75f},
        {"overfull is full",
         R"({"picture": "ui/bar.png", "fill_direction": "vertical"})",
         3,
         {{0, 0, 400, 40}},
         true,
         1},
        {"empty draws nothing", R"({"fill_direction": "horizontal"})", 0, std::nullopt, false, 0},
        {"below empty draws nothing", R"({"picture": "ui/bar.png", "fill_direction": "vertical"})", -0.5f, std::nullopt,
         true, 0},
        {"transparent draws nothing", R"({"picture": "ui/bar.png", "color": "#FFFFFF00"})", 1, std::nullopt, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHost t;
        const std::string scene = std::string(R"({"name": "main", "rect": [0, 0, 1080, 1920], "children": [)") +
                                  R"({"name": "bar", "rect": [0, 0, 400, 40], "image": )" + c.image + "}]}";
        ASSERT_TRUE(t.load(scene)) << t.log_text();
        t.runtime().find_node("main/bar")->image()->set_fill(c.amount);
        const DisplayList list = view::build_display_list(t.host());
        ASSERT_EQ(list.items.size(), c.box ? 2u : 1u) << describe(list);
        if (!c.box)
            continue;
        const auto& item = list.items[1];
        if (c.picture) {
            const auto& pic = std::get<PictureItem>(item);
            EXPECT_TRUE(view::same_rect(pic.rect, *c.box)) << describe(list);
            EXPECT_FLOAT_EQ(pic.fill, c.fill);
        } else {
            EXPECT_TRUE(view::same_rect(std::get<BoxItem>(item).rect, *c.box)) << describe(list);
        }
    }
}

TEST(DisplayList, ArabicTextRunsRightToLeftFromTheRightEdge)
{
    const struct {
        const char* text;
        const char* align;
        view::TextDirection direction;
        host::Align drawn_align;
    } cases[] = {
        {"\xD8\xAA\xD9\x85 \xD8\xA7\xD9\x84\xD8\xAD\xD9\x81\xD8\xB8", "left", view::TextDirection::right_to_left,
         host::Align::right},
        {"\xD8\xAA\xD9\x85", "center", view::TextDirection::right_to_left, host::Align::center},
        {"Saved 3 \xD8\xAA\xD9\x85", "left", view::TextDirection::right_to_left, host::Align::right},
        {"Saved", "left", view::TextDirection::left_to_right, host::Align::left},
        // Cyrillic reads left to right.
        {"\xD0\xA1\xD0\xBE\xD1\x85\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB5\xD0\xBD\xD0\xBE", "left",
         view::TextDirection::left_to_right, host::Align::left},
        // A sequence cut short is no letter of any script.
        {"ok \xD8", "right", view::TextDirection::left_to_right, host::Align::right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TestHost t;
        const std::string scene =
            std::string(R"({"name": "main", "rect": [0, 0, 1080, 1920], "children": [{"name": "l", )") +
            R"("rect": [40, 50, 1000, 80], "label": {"text": "", "size": 44, "align": ")" + c.align + R"("}}]})";
        ASSERT_TRUE(t.load(scene)) << t.log_text();
        // Set as a component sets it: a scene file could not hold the broken sequence.
        t.runtime().find_node("main/l")->label()->set_text(c.text);
        const DisplayList list = view::build_display_list(t.host());
        ASSERT_EQ(list.items.size(), 2u) << describe(list);
        const auto& text = std::get<TextItem>(list.items[1]);
        EXPECT_EQ(text.direction, c.direction);
        EXPECT_EQ(text.align, c.drawn_align);
        EXPECT_EQ(text.size, 44);
    }
}

TEST(DisplayList, AdScreensLieOverTheSceneAndAFullScreenAdOverTheBars)
{
    TestHost t;
    ASSERT_TRUE(t.load(screen)) << t.log_text();
    const std::size_t scene_items = view::build_display_list(t.host()).items.size();
    auto& ads = t.host().ads();
    ads.init("key", {platform::AdUnit::interstitial, platform::AdUnit::banner});
    ads.load_banner(platform::BannerSize::standard, platform::BannerPosition::bottom);
    ads.display_banner();
    ads.load_interstitial();
    t.run(1);
    ASSERT_TRUE(ads.banner_displayed());
    const DisplayList with_banner = view::build_display_list(t.host());
    ASSERT_GT(with_banner.items.size(), scene_items) << describe(with_banner);
    const auto& strip = std::get<BoxItem>(with_banner.items[scene_items]);
    EXPECT_TRUE(view::same_rect(strip.rect, view::ad_layout::banner(platform::BannerPosition::bottom)));
    EXPECT_EQ(strip.clip.area, view::DrawArea::canvas);

    ASSERT_TRUE(ads.is_interstitial_ready());
    ads.show_interstitial();
    t.frames(2);
    ASSERT_EQ(ads.showing(), host::ShowingAd::interstitial);
    const DisplayList with_ad = view::build_display_list(t.host(), {{}, "Link copied to the clipboard"});
    const auto backdrop = std::find_if(with_ad.items.begin(), with_ad.items.end(), [](const view::DisplayItem& i) {
        const auto* box = std::get_if<BoxItem>(&i);
        return box && box->extent == view::BoxExtent::whole_target &&
               box->color.r == view::ad_layout::fullscreen_color.r;
    });
    ASSERT_NE(backdrop, with_ad.items.end()) << describe(with_ad);
    EXPECT_GT(backdrop - with_ad.items.begin(), static_cast<std::ptrdiff_t>(scene_items)) << "after the banner";
    const auto& last = std::get<TextItem>(with_ad.items.back());
    EXPECT_EQ(last.text, "Link copied to the clipboard") << "the notice is drawn last, over the ad";
}

// What a screen shows is checked label by label: only the scene's labels
// carry their node's path, and only when the list was asked to name them.
TEST(DisplayList, SceneTextsNameTheirLabelNodeOnlyWhenAsked)
{
    TestHost t;
    ASSERT_TRUE(t.load(screen)) << t.log_text();
    auto& ads = t.host().ads();
    ads.init("key", {platform::AdUnit::banner});
    ads.load_banner(platform::BannerSize::standard, platform::BannerPosition::bottom);
    ads.display_banner();
    t.run(1);
    ASSERT_TRUE(ads.banner_displayed());
    const struct {
        view::LabelPaths paths;
        std::vector<std::string> labels;
    } cases[] = {
        // The caption, then the banner's badge and line, which are no label's.
        {view::LabelPaths::named, {"main/panel/go/caption", "", ""}},
        {view::LabelPaths::left_out, {"", "", ""}},
    };
    for (const auto& c : cases) {
        const DisplayList list = view::build_display_list(t.host(), {}, c.paths);
        std::vector<std::string> labels;
        for (const auto& item : list.items)
            if (const auto* text = std::get_if<TextItem>(&item))
                labels.push_back(text->label);
        EXPECT_EQ(labels, c.labels) << describe(list);
    }
}

// A back end skips drawing an equal list: equal state must give equal
// lists, and any change that shows must give a different one.
TEST(DisplayList, EqualOnlyWhileNothingShownChanged)
{
    TestHost t;
    ASSERT_TRUE(t.load(screen)) << t.log_text();
    const DisplayList before = view::build_display_list(t.host());
    t.frames(3);
    EXPECT_EQ(view::build_display_list(t.host()), before);

    auto caption = t.runtime().find_node("main/panel/go/caption");
    ASSERT_TRUE(caption);
    caption->label()->set_text("STOP");
    EXPECT_NE(view::build_display_list(t.host()), before);
    caption->label()->set_text("GO");
    EXPECT_EQ(view::build_display_list(t.host()), before);

    t.runtime().find_node("main/hidden")->set_shown(true);
    EXPECT_NE(view::build_display_list(t.host()), before);
}

} // namespace
