// The window's pointer handling on the real host: which button a press and
// release clicks, where drags go, and how a full-screen ad takes the pointer.
#include "catalog/scroll_image.h"
#include "support/test_host.h"
#include "view/layout.h"
#include "view/pointer_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// Two overlapping buttons: "under" opens the store page, "over" (drawn
// later, with a label and a picture on it) closes the prompt; a backdrop
// picture in no button covers the lower right.
const char* buttons_scene = R"({"name": "main", "rect": [0, 0, 1080, 1920],
    "components": [{"type": "CloseRat", "fields": {"rat": "main/rat", "grey": "main/grey"}}],
    "children": [
      {"name": "under", "rect": [100, 100, 600, 400], "image": {"color": "#808080"},
       "button": {"calls": [{"path": "main", "type": "CloseRat", "op": "Open"}]}},
      {"name": "over", "rect": [300, 200, 600, 400], "image": {"color": "#404040"},
       "button": {"calls": [{"path": "main", "type": "CloseRat", "op": "CloseRate"}]},
       "children": [{"name": "caption", "rect": [0, 0, 600, 400], "label": {"text": "Close"}},
                    {"name": "art", "rect": [400, 300, 100, 50], "image": {"color": "#FF0000"}}]},
      {"name": "note", "rect": [0, 0, 250, 250], "label": {"text": "over the lower button"}},
      {"name": "backdrop", "shown": true, "rect": [0, 900, 1080, 1020], "image": {"color": "#00000080"}},
      {"name": "covered", "rect": [0, 1000, 500, 200], "image": {"color": "#808080"},
       "button": {"calls": [{"path": "main", "type": "CloseRat", "op": "Open"}]}},
      {"name": "blocked", "rect": [500, 1000, 500, 200], "image": {"color": "#808080"},
       "button": {"calls": [{"path": "main", "type": "CloseRat", "op": "Open"}]}},
      {"name": "shield", "rect": [500, 1000, 500, 200], "image": {"color": "#00000001"}},
      {"name": "rat", "rect": [0, 1500, 100, 100], "image": {}},
      {"name": "grey", "rect": [200, 1500, 100, 100], "image": {}},
      {"name": "flat", "rect": [600, 1700, 0, 40], "image": {"color": "#808080"},
       "button": {"calls": [{"path": "main", "type": "CloseRat", "op": "Open"}]}}]})";

// One tap on buttons_scene. The point is in canvas units, and the two results are told apart by
// what the buttons call: "over" calls CloseRate, while "under", "covered", "blocked" and "flat"
// all call Open, so opens_store only says that one of those four was clicked and the point decides
// which.
struct ClickCase {
    const char* what;
    float x, y;
    bool over_shown;
    bool opens_store;   // "under" was clicked
    bool closes_prompt; // "over" was clicked
};

// googletest finds this by argument-dependent lookup and prints the row's description in a failure
// instead of the raw bytes of the struct.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.what; }

class PointerClicks : public testing::TestWithParam<ClickCase> {};

// Press and release fall on the same point, so no drag can start and the outcome depends on the
// hit test alone. Each row gets its own host, which keeps event counts and node visibility from
// carrying over.
TEST_P(PointerClicks, GoToTheTopmostShownButtonUnderThePointer)
{
    const auto& c = GetParam();
    TestHost t;
    ASSERT_TRUE(t.load(buttons_scene)) << t.log_text();
    t.runtime().find_node("main/over")->set_shown(c.over_shown);
    view::PointerInput input(t.host());

    input.pointer_down(c.x, c.y);
    input.pointer_up(c.x, c.y);

    // The count is exact, so a click delivered twice fails just as a missing one does.
    EXPECT_EQ(t.events().count("open-url"), c.opens_store ? 1u : 0u) << t.events().text();
    // CloseRate shows its effect by hiding "rat", which the scene starts shown; a row that does
    // not click "over" must leave it shown.
    EXPECT_EQ(!t.runtime().find_node("main/rat")->shown_self(), c.closes_prompt);
}

// The points follow from the rectangles. "under" spans x 100 to 700 and y 100 to 500, "over" x 300
// to 900 and y 200 to 600, so (500, 400) is in both and (150, 300) only in "under". "art" starts
// at 300 + 400 = 700 and 200 + 300 = 500, so (750, 520) is on it. At (750, 1100) the later-drawn
// "shield" lies over "blocked" and takes the press though it is almost transparent, while a label
// such as "note" lets it through.
INSTANTIATE_TEST_SUITE_P(
    Pointer, PointerClicks,
    testing::Values(ClickCase{"only the lower button", 150, 300, true, true, false},
                    ClickCase{"the upper button, through its label", 500, 400, true, false, true},
                    ClickCase{"the lower button when the upper is hidden", 500, 400, false, true, false},
                    ClickCase{"the lower button through a label over it", 150, 150, true, true, false},
                    ClickCase{"the upper button through a picture inside it", 750, 520, true, false, true},
                    ClickCase{"a button above a backdrop", 250, 1100, true, true, false},
                    ClickCase{"no button under a picture outside any button", 750, 1100, true, false, false},
                    ClickCase{"nothing", 1050, 850, true, false, false}),
    [](const auto& p) {
        // googletest accepts only letters, digits and underscores in a parameter name, and the
        // names must differ within the suite. Rows must therefore still be distinct after the
        // replacement: "nothing" stays as it is, and a comma followed by a space becomes two
        // underscores.
        std::string name = p.param.what;
        for (auto& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// A tap aimed at a button: at the centre of its rectangle, through the same
// hit test, and refused with what takes the tap instead.
struct AimCase {
    const char* path;
    bool over_shown;
    std::string error; // empty: the tap is made
    bool opens_store;
    bool closes_prompt;
};

// Tests tap_button, which takes a path instead of a point. The centre of "under" is (100 + 600 /
// 2, 100 + 400 / 2) = (400, 300), inside "over", so the tap is refused while "over" shows and goes
// through once it is hidden. A refusal must also leave the scene untouched, hence the checks on
// the store and the prompt in refused rows too.
TEST(Pointer, TapAtAButtonHitsItsCentreOrNamesWhatCoversIt)
{
    // "covered" has its centre at (250, 1100), above the backdrop drawn before it, and can be
    // tapped; "blocked" has its centre at (750, 1100), under "shield". "flat" has zero width, so
    // there is no point of it to aim at.
    const AimCase cases[] = {
        {"main/over", true, "", false, true},
        {"main/under", true, "main/over covers it at (400, 300)", false, false},
        {"main/under", false, "", true, false},
        {"main/covered", true, "", true, false},
        {"main/blocked", true, "main/shield covers it at (750, 1100)", false, false},
        {"main/over", false, "main/over is not shown", false, false},
        {"main/note", true, "main/note is not a button", false, false},
        {"main/nothing", true, "no node at main/nothing", false, false},
        {"main/flat", true, "main/flat has no area on the screen to tap", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.over_shown ? "" : ", the upper button hidden"));
        TestHost t;
        ASSERT_TRUE(t.load(buttons_scene)) << t.log_text();
        t.runtime().find_node("main/over")->set_shown(c.over_shown);
        view::PointerInput input(t.host());

        const auto tapped = input.tap_button(c.path);
        EXPECT_EQ(tapped.ok(), c.error.empty());
        // The error is read only from a refused tap; a successful one is compared as an empty
        // string, which is how the table marks it.
        EXPECT_EQ(tapped.ok() ? std::string() : tapped.error(), c.error);
        EXPECT_EQ(t.events().count("open-url"), c.opens_store ? 1u : 0u) << t.events().text();
        EXPECT_EQ(!t.runtime().find_node("main/rat")->shown_self(), c.closes_prompt);
    }
}

// Two gestures that begin on "under" and must not click it: one released away from it, and one
// that becomes a drag. Both share a host, so the single count at the end covers the pair.
TEST(Pointer, ReleaseElsewhereOrADragClicksNothing)
{
    TestHost t;
    ASSERT_TRUE(t.load(buttons_scene)) << t.log_text();
    view::PointerInput input(t.host());

    input.pointer_down(150, 150);
    EXPECT_EQ(input.pressed_button(), "main/under");
    input.pointer_up(1000, 1000);

    input.pointer_down(150, 150);
    // One unit beyond the threshold, the smallest whole step that is surely a drag.
    input.pointer_move(150, 150 + view::PointerInput::drag_threshold + 1);
    EXPECT_TRUE(input.dragging());
    EXPECT_EQ(input.pressed_button(), "") << "a drag is drawn unpressed";
    // Coming back to the starting point does not turn the drag into a click again: the release is
    // over the pressed button, yet no store page may open.
    input.pointer_move(150, 150);
    input.pointer_up(150, 150);

    EXPECT_EQ(t.events().count("open-url"), 0u) << t.events().text();
}

// The scene has no button at all, so the colour change can only come from the component seeing the
// pointer go down, not from a click.
TEST(Pointer, AnyPressIsThePrimaryPointerGoingDownForTheSampleScreen)
{
    TestHostOptions options;
    // Nothing to fetch from the web: the press is what is tested.
    options.download_url = "no-such-sample.gif";
    TestHost t(options);
    const bool loaded = t.load(R"({"name": "main", "rect": [0, 0, 1080, 1920],
        "components": [{"type": "OpenFileExample", "fields": {"quad": "main/quad"}}],
        "children": [{"name": "quad", "rect": [0, 0, 1080, 1920], "quad": {"color": "#FF0000"}}]})");
    ASSERT_TRUE(loaded) << t.log_text();
    auto quad = t.runtime().find_node("main/quad")->part<host::QuadPart>();
    view::PointerInput input(t.host());
    t.frames(2);
    // Red is the colour given in the scene. Checking it after two frames shows that the later
    // green is caused by the press and not by start-up.
    ASSERT_EQ(quad->material_color(), (platform::Color{1, 0, 0, 1}));

    input.pointer_down(540, 960); // no button there
    // The frame has to run while the pointer is still held; with the release before it, the
    // component would have no frame in which the pointer is down.
    t.frames(1);
    input.pointer_up(540, 960);
    EXPECT_EQ(quad->material_color(), (platform::Color{0, 1, 0, 1})) << t.log_text();
}

// Pointer y grows downwards, while the picture's local y grows upwards: moving from 900 to 870
// raises local_position().y. No frame is run in between, so the moves reach the scroller as they
// are made.
TEST(Pointer, DragOverAScrollerPictureMovesItAndUpOnTheScreenIsUpForTheApp)
{
    TestHost t;
    ASSERT_TRUE(t.load(R"({"name": "main", "rect": [0, 0, 1080, 1920], "children": [
        {"name": "scroller", "rect": [0, 300, 1080, 1200],
         "components": [{"type": "ScrollImage", "fields": {"image": "main/scroller/pic", "text": "main/scroller/bar"}}],
         "children": [
           {"name": "pic", "rect": [0, 0, 1080, 1200], "raw_image": {"picture": "ui/none.png"}},
           {"name": "bar", "rect": [1040, 0, 40, 200], "image": {"color": "#000000"}}]}]})"))
        << t.log_text();
    auto pic = t.runtime().find_node("main/scroller/pic");
    const float start_y = pic->local_position().y;
    view::PointerInput input(t.host());

    input.pointer_down(540, 900);
    input.pointer_move(540, 880); // past the threshold: the first drag event
    input.pointer_move(540, 870);
    input.pointer_up(540, 870);

    // Each drag event moves the picture by one image_step whatever its distance: moves of 20 and
    // 10 units give two equal steps.
    EXPECT_FLOAT_EQ(pic->local_position().y, start_y + 2 * ScrollImage::image_step) << t.log_text();
}

// The main scene's ad wiring and a button on the screen under the ads.
const char* ad_scene = R"({"name": "main", "rect": [0, 0, 1080, 1920],
    "components": [
      {"type": "Tarnowick::Ads::ISController"},
      {"type": "Tarnowick::Ads::Controller",
       "fields": {"_ISController": "main", "backAds": "main/backAds", "s1": "main/s1", "s2": "main/s2"}},
      {"type": "CloseRat", "fields": {"rat": "main/rat", "grey": "main/grey"}}],
    "children": [
      {"name": "s1", "rect": [0, 0, 1080, 1920]},
      {"name": "s2", "shown": false, "rect": [0, 0, 1080, 1920]},
      {"name": "store", "rect": [0, 0, 1080, 1920],
       "button": {"calls": [{"path": "main", "type": "CloseRat", "op": "Open"}]}},
      {"name": "top", "rect": [0, 0, 1080, 100],
       "button": {"calls": [{"path": "main", "type": "CloseRat", "op": "Open"}]}},
      {"name": "rat", "image": {}}, {"name": "grey", "image": {}},
      {"name": "backAds", "shown": false}]})";

// Ads that stay up long enough to be acted on.
TestHostOptions long_ads()
{
    TestHostOptions o;
    o.ads_profile = "instant,length=30";
    return o;
}

enum class AdKind { interstitial, rewarded };

// Brings a loaded ad_scene to the point where the chosen ad is on screen. It returns void because
// the ASSERT macros need that; a failed one leaves only this helper, and the calling test carries
// on.
void show_ad(TestHost& t, AdKind kind)
{
    auto& ads = t.host().ads();
    t.run(9); // the start-up has asked for both at 8 s
    if (kind == AdKind::interstitial) {
        // Showing is asked for only once the ad is ready, so a failure here points to loading and
        // not to the pointer handling under test.
        ASSERT_TRUE(ads.is_interstitial_ready());
        ads.show_interstitial();
    } else {
        ASSERT_TRUE(ads.is_rewarded_available());
        ads.show_rewarded();
    }
    t.frames(2);
    ASSERT_NE(ads.showing(), host::ShowingAd::none);
}

// Presses and releases at the centre of a rectangle, through the raw pointer calls. Unlike
// tap_button it does not refuse a covered target, which is what lets the tests press on an ad or
// on the scene beneath it.
void tap(view::PointerInput& input, view::CanvasRect r)
{
    input.pointer_down(r.x + r.w / 2, r.y + r.h / 2);
    input.pointer_up(r.x + r.w / 2, r.y + r.h / 2);
}

// Tells whether the ad host has delivered the named callback at least once since it was created;
// order and repeats are ignored.
bool delivered(TestHost& t, const std::string& name)
{
    const auto& d = t.host().ads().delivered();
    return std::find(d.begin(), d.end(), name) != d.end();
}

TEST(Pointer, FullScreenAdTakesThePointerAndItsCloseButtonEndsTheInterstitial)
{
    TestHost t(long_ads());
    ASSERT_TRUE(t.load(ad_scene)) << t.log_text();
    show_ad(t, AdKind::interstitial);
    view::PointerInput input(t.host());

    // The tap lands at (405, 905), on "store", which fills the canvas and would open the store
    // page if the ad let the press through. The ad must also stay up, as this is not its close
    // button.
    tap(input, {400, 900, 10, 10});
    t.frames(2);
    EXPECT_EQ(t.events().count("open-url"), 0u) << "the scene under the ad is not reached";
    EXPECT_EQ(t.host().ads().showing(), host::ShowingAd::interstitial);

    tap(input, view::ad_layout::close_button());
    t.frames(2);
    EXPECT_EQ(t.host().ads().showing(), host::ShowingAd::none);
    EXPECT_TRUE(t.events().has("ad-closed", "interstitial")) << t.events().text();
}

// The ad is closed a few frames after it appears, well before its length is over. The closed
// callback must still arrive, but the one that grants the reward must not.
TEST(Pointer, ClosingARewardedVideoEarlyForfeitsTheReward)
{
    TestHost t(long_ads());
    ASSERT_TRUE(t.load(ad_scene)) << t.log_text();
    show_ad(t, AdKind::rewarded);
    view::PointerInput input(t.host());

    tap(input, view::ad_layout::close_button());
    t.frames(2);
    EXPECT_TRUE(t.events().has("ad-closed", "rewarded")) << t.events().text();
    EXPECT_TRUE(delivered(t, "rewarded_closed"));
    EXPECT_FALSE(delivered(t, "rewarded_rewarded"));
}

TEST(Pointer, ATapAimedUnderAnAdIsRefusedNamingTheAd)
{
    struct Case {
        const char* what;
        const char* path;
        const char* error;
    };
    // The points are the buttons' centres: "store" fills the canvas, giving (540, 960), and "top"
    // is 100 high, giving (540, 50). The banner row needs "top" because a strip at the top edge
    // does not reach the centre of "store".
    const Case cases[] = {
        {"interstitial", "main/store", "the interstitial covers it at (540, 960)"},
        {"rewarded", "main/store", "the rewarded video covers it at (540, 960)"},
        {"banner", "main/top", "the banner covers it at (540, 50)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHost t(long_ads());
        ASSERT_TRUE(t.load(ad_scene)) << t.log_text();
        // Copied to a std::string so that the comparisons below look at the text; on the const
        // char* they would compare addresses.
        const std::string what = c.what;
        if (what == "banner") {
            t.run(15.2);
            ASSERT_TRUE(t.host().ads().banner_displayed());
        } else {
            show_ad(t, what == "rewarded" ? AdKind::rewarded : AdKind::interstitial);
        }
        view::PointerInput input(t.host());
        const auto tapped = input.tap_button(c.path);
        // Fatal, because the error below may be read only from a refused tap.
        ASSERT_FALSE(tapped.ok());
        EXPECT_EQ(tapped.error(), c.error);
        EXPECT_EQ(t.events().count("open-url"), 0u);
    }
}

TEST(Pointer, BannerStripCoversTheSceneUnderIt)
{
    TestHost t;
    ASSERT_TRUE(t.load(ad_scene)) << t.log_text();
    t.run(15.2);
    ASSERT_TRUE(t.host().ads().banner_displayed());
    view::PointerInput input(t.host());
    const auto strip = view::ad_layout::banner(platform::BannerPosition::top);

    tap(input, strip);
    EXPECT_EQ(t.events().count("open-url"), 0u);
    // The tap falls 55 units below the strip's lower edge: 50 from the offset and 5 from the
    // centre of the 10-unit square. Both "store" and "top" call Open, so whichever lies there
    // gives exactly one event.
    tap(input, {strip.x, strip.y + strip.h + 50, 10, 10});
    EXPECT_EQ(t.events().count("open-url"), 1u) << "below the strip the scene answers";
}

} // namespace
