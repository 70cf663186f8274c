// The screen controller on the real host: screen switches and their
// interstitials, the installation gate and its progress run, the timed
// start-up, the dispatch after a rewarded video and the saved-to-gallery
// notice.
#include "ads/is_controller.h"
#include "app/controller.h"
#include "catalog/quorbelinth.h"
#include "skins/save_skin.h"
#include "support/app_statics.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Tarnowick::Ads::Controller;
using Tarnowick::Ads::ISController;
using Tarnowick::Ads::SaveSkin;

namespace {

// The main scene as the controller expects it: s1 up, the other screens,
// the banner backdrop and the notice hidden; controller, ad controller and
// skin export on the root, which stays shown, and a back key to s2 beside it.
constexpr const char* kMainScene = R"({
  "name": "main",
  "components": [
    {"type": "Tarnowick::Ads::ISController"},
    {"type": "Tarnowick::Ads::Controller", "fields": {
       "saveskin": "main", "backAds": "main/backAds", "_ISController": "main",
       "loadingImage": "main/s7/bar", "btnText": "main/s7/btn/text",
       "s1": "main/s1", "s2": "main/s2", "s3": "main/s3", "s4": "main/s4", "s5": "main/s5",
       "s6": "main/s6", "s7": "main/s7", "s8": "main/s8", "s9": "main/s9", "s10": "main/s10",
       "toast": "main/toast"}},
    {"type": "Tarnowick::Ads::SaveSkin", "fields": {
       "toast": "main/skinToast", "_ISController": "main", "_Controller": "main"}}
  ],
  "children": [
    {"name": "s1", "shown": true},
    {"name": "s2", "shown": false}, {"name": "s3", "shown": false}, {"name": "s4", "shown": false},
    {"name": "s5", "shown": false}, {"name": "s6", "shown": false},
    {"name": "s7", "shown": false, "children": [
       {"name": "bar", "image": {"fill": 0}},
       {"name": "btn", "children": [{"name": "text", "label": {"text": "WAIT"}}]}]},
    {"name": "s8", "shown": false}, {"name": "s9", "shown": false}, {"name": "s10", "shown": false},
    {"name": "backAds", "shown": false},
    {"name": "toast", "shown": false, "label": {"text": ""}},
    {"name": "skinToast", "shown": false, "label": {"text": ""}},
    {"name": "backKey", "components": [{"type": "backAndroid1", "fields": {
       "NumberScene": "main/s2",
       "s1": "main/s1", "s2": "main/s2", "s3": "main/s3", "s4": "main/s4", "s5": "main/s5",
       "s6": "main/s6", "s7": "main/s7", "s8": "main/s8", "s9": "main/s9", "s10": "main/s10"}}]}
  ]})";

// Just past the point where the start-up ends: the start-up test below still sees s1 at 14.9 s and
// sees s2 at 15.1 s. Tests that run this long begin on s2 with no start-up switch left to disturb
// them.
constexpr double kStartUp = 15.2;

// Members are public because the tables below pass the whole fixture to plain functions that act
// on it. GoogleTest builds a new fixture object for each TEST_F, so every test begins with its own
// host; only tables that need several hosts in one test call fresh_host().
class ScreenControllerTest : public ::testing::Test {
public:
    // A fresh host for the next case of a table (the old one goes first).
    void fresh_host()
    {
        // The reset has to come first. Assigning the new host directly would construct it while
        // the old one still lives, since make_unique runs before the pointer lets go of its old
        // value.
        h.reset();
        // The flags are static members and so survive the host. Restarting them between the two
        // hosts keeps one case's armed skins and pending installation out of the next.
        statics.start_over();
        h = std::make_unique<TestHost>();
    }

    // The four skin pictures are stored under the names that quorbelinth::get returns, before the
    // scene loads, so that a later save can find its asset. The single frame afterwards lets the
    // components start, which matters to tests that set the flags by hand next.
    void load_main()
    {
        for (int n = 1; n <= 4; ++n) {
            const std::string key = "Skin" + std::to_string(n);
            h->put_asset(quorbelinth::get(key), "picture of " + key);
        }
        ASSERT_TRUE(h->load(kMainScene)) << h->log_text();
        h->frames(1);
    }
    // Looks the component up on every call instead of caching it, so the reference is right after
    // fresh_host() too. The result is dereferenced unchecked: load_main() must have run.
    Controller& ctrl() { return *h->runtime().find_component<Controller>("main"); }
    ISController& isc() { return *h->runtime().find_component<ISController>("main"); }
    platform::Ref<platform::UiNode> node(const std::string& path)
    {
        return platform::Ref<platform::UiNode>(h->runtime().find_node(path), path);
    }
    // Asks for visibility through the parents as well, whereas screens() reads only the node's own
    // flag.
    bool shown(const std::string& path) { return h->runtime().find_node(path)->shown_in_hierarchy(); }
    // The screens whose own flag is up, as "s3" or "s2,s7".
    std::string screens()
    {
        // Names are appended in ascending number, so the result does not depend on the order of
        // the switches; it is empty when no screen is up.
        std::string out;
        for (int n = 1; n <= 10; ++n) {
            const std::string name = "s" + std::to_string(n);
            if (h->runtime().find_node("main/" + name)->shown_self())
                out += (out.empty() ? "" : ",") + name;
        }
        return out;
    }
    // Both counters run over the whole life of the host. Tests therefore compare with 0 right
    // after the start-up, or take a count beforehand and look at the difference.
    std::size_t shows(const char* kind) { return h->events().count("ad-show", kind); }
    std::size_t loads(const char* kind) { return h->events().count("ad-load", kind); }
    std::string toast_text() { return h->runtime().find_node("main/toast")->label()->text(); }
    float fill() { return h->runtime().find_node("main/s7/bar")->image()->fill(); }
    // The fetches of started saves finish in the background; their end is
    // seen at the next frame.
    std::vector<std::string> gallery_saves()
    {
        // Waiting comes before the frames: once the fetches are idle, the two frames deliver their
        // results. The returned list is cumulative, so a second call also holds the saves that an
        // earlier call reported.
        EXPECT_TRUE(h->host().fetch().wait_idle());
        h->frames(2);
        return h->events().values("gallery-save");
    }

    // First: it outlives the host.
    AppStatics statics;
    std::unique_ptr<TestHost> h = std::make_unique<TestHost>();
};

class ScreenController : public ScreenControllerTest {};

// Walks four changes through the alternation: s3 at once, s4 after an interstitial, s5 at once, s6
// after an interstitial. The first ad is closed by hand and the second is left to run out, so both
// ways of closing must release the waiting switch.
TEST_F(ScreenController, EverySecondScreenChangeWaitsForItsInterstitialToClose)
{
    load_main();
    h->run(kStartUp);
    ASSERT_EQ(screens(), "s2");

    ctrl().LoadScene(node("main/s3"));
    EXPECT_EQ(screens(), "s3") << "the first change switches at once";
    EXPECT_EQ(shows("interstitial"), 0u);

    ctrl().LoadScene(node("main/s4"));
    EXPECT_EQ(shows("interstitial"), 1u);
    // Shorter than the ad's own running time, which the 5.2 s further down outlast, so the ad is
    // still open for the explicit close().
    h->run(3);
    EXPECT_EQ(screens(), "s3") << "the second change waits while the interstitial plays";
    ASSERT_TRUE(h->host().ads().close());
    h->frames(3);
    EXPECT_EQ(screens(), "s4");
    EXPECT_FALSE(Controller::interIsShow) << "the switch consumes the close";

    ctrl().LoadScene(node("main/s5"));
    EXPECT_EQ(screens(), "s5") << "the third change switches at once";
    ctrl().LoadScene(node("main/s6"));
    EXPECT_EQ(shows("interstitial"), 2u);
    EXPECT_EQ(screens(), "s5");
    h->run(5.2); // the interstitial closes by itself
    EXPECT_EQ(screens(), "s6");
}

// Calls the close handler directly, without an ad on screen, to separate its two effects: one more
// load request and the raised interIsShow mark.
TEST_F(ScreenController, AClosedInterstitialAsksForTheNextOneAndMarksTheClose)
{
    load_main();
    h->run(kStartUp);
    // Start-up has already asked for interstitials, so only the growth from here on says anything
    // about the handler.
    const std::size_t before = loads("interstitial");
    ctrl().OnInterstitialClosed();
    EXPECT_EQ(loads("interstitial"), before + 1);
    EXPECT_TRUE(Controller::interIsShow);
    // This is the first change request and switches at once, which shows that the mark is cleared
    // even when no interstitial is involved.
    ctrl().LoadScene(node("main/s3"));
    EXPECT_FALSE(Controller::interIsShow) << "every change request clears the mark";
}

// The change to s3 uses up the immediate turn, so s4 has to wait for an ad, and that ad fails. The
// failed change still counts in the alternation: s5 is the third request and goes through at once.
TEST_F(ScreenController, ASwitchWhoseInterstitialFailedIsNotMade)
{
    load_main();
    h->run(kStartUp);
    ctrl().LoadScene(node("main/s3"));
    ctrl().LoadScene(node("main/s4"));
    ASSERT_TRUE(h->host().ads().fail());
    h->run(1);
    EXPECT_TRUE(h->logged("Interstitial is failed to show 520 Show failed", platform::LogLevel::warning));
    EXPECT_EQ(screens(), "s3");
    ctrl().LoadScene(node("main/s5"));
    EXPECT_EQ(screens(), "s5") << "the next change switches at once";
}

// A failed interstitial leaves its switch waiting; once the user has moved on,
// a later interstitial's close must not pull them back to that old screen.
TEST_F(ScreenController, AStaleSwitchIsDroppedWhenALaterSwitchWasMade)
{
    // Each row is one way the user can move on after the switch to s4 was left waiting. Every row
    // must end with an interstitial open, because the loop closes one right after it. The lambdas
    // capture nothing, which is what lets them convert to the plain function pointer.
    struct Case {
        const char* name;
        void (*later_switch)(ScreenControllerTest&);
        const char* expected;
    };
    const Case cases[] = {
        {"a later paid switch",
         [](ScreenControllerTest& f) {
             f.ctrl().LoadScene(f.node("main/s5")); // at once
             f.ctrl().LoadScene(f.node("main/s6")); // waits for its interstitial
         },
         "s6"},
        {"a later immediate switch, then an interstitial shown elsewhere",
         [](ScreenControllerTest& f) {
             f.ctrl().LoadScene(f.node("main/s5"));
             f.isc().ShowInterstitial(); // as a skin save button does
         },
         "s5"},
        {"a plain switch, then an interstitial shown elsewhere",
         [](ScreenControllerTest& f) {
             f.ctrl().Back(f.node("main/s2"));
             f.isc().ShowInterstitial();
         },
         "s2"},
        {"a switch by the back key, then an interstitial shown elsewhere",
         [](ScreenControllerTest& f) {
             // The key press is acted on in the next frame, so a frame must pass before the
             // interstitial opens; a full-screen ad would otherwise take the key and the screen
             // would not change.
             f.h->host().press_back();
             f.h->frames(1);
             f.isc().ShowInterstitial();
         },
         "s2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_host();
        load_main();
        h->run(kStartUp);
        // Builds the same stale state for every row: s3 is shown at once, s4 waits for an
        // interstitial, and that interstitial fails.
        ctrl().LoadScene(node("main/s3"));
        ctrl().LoadScene(node("main/s4"));
        ASSERT_TRUE(h->host().ads().fail());
        h->run(0.5);
        c.later_switch(*this);
        h->run(0.5);
        ASSERT_TRUE(h->host().ads().close());
        h->frames(3);
        EXPECT_EQ(screens(), c.expected);
        // Looks again a second later, so that a switch to s4 that came late would be noticed as
        // well.
        h->run(1);
        EXPECT_EQ(screens(), c.expected);
        // Nor on any interstitial after that.
        isc().ShowInterstitial();
        ASSERT_TRUE(h->host().ads().close());
        h->run(0.5);
        EXPECT_EQ(screens(), c.expected) << h->log_text();
    }
}

// Back() hides the other screens and shows the target with no interstitial. The repeated call
// checks that a target which is already up stays up. The LoadScene() that follows is still the
// first counted change and so switches at once.
TEST_F(ScreenController, PlainSwitchShowsOnlyTheTargetAndTakesNoPartInTheAlternation)
{
    load_main();
    h->run(kStartUp);
    ctrl().Back(node("main/s9"));
    EXPECT_EQ(screens(), "s9");
    ctrl().Back(node("main/s9"));
    EXPECT_EQ(screens(), "s9");
    ctrl().LoadScene(node("main/s3"));
    EXPECT_EQ(screens(), "s3") << "Back did not flip the alternation";
    EXPECT_EQ(shows("interstitial"), 0u);
}

// LoadA decides what an install press does. While it is true, LoadingFile() sets isDown and opens
// s10. A closed video turns isDown into a progress run on s7, and the end of that run sets LoadA
// to false. The next press then opens s8 and sets LoadA back to true, so the press after it meets
// the gate again.
TEST_F(ScreenController, InstallPassesTheGateBeforeEachProgressRun)
{
    load_main();
    h->run(kStartUp);
    ASSERT_TRUE(Controller::LoadA);

    ctrl().LoadingFile();
    EXPECT_TRUE(Controller::isDown);
    EXPECT_EQ(screens(), "s10");
    // Leaving s10 first makes the next check meaningful: the second press has to open the screen
    // again, not merely find it open.
    ctrl().Back(node("main/s2"));
    ctrl().LoadingFile();
    EXPECT_TRUE(Controller::isDown) << "a second press before any video stays pending";
    EXPECT_EQ(screens(), "s10");

    // The video closes: the pending installation runs its progress.
    isc().ShowRewarded();
    ASSERT_TRUE(h->host().ads().finish());
    h->frames(3);
    EXPECT_FALSE(Controller::isDown);
    EXPECT_EQ(screens(), "s7");
    // The progress run takes about five seconds; LoadA turns false only when it ends.
    h->run(5.2);
    EXPECT_FALSE(Controller::LoadA);

    ctrl().LoadingFile();
    EXPECT_EQ(screens(), "s8") << "after the progress run the install press goes on";
    EXPECT_TRUE(Controller::LoadA);
    EXPECT_FALSE(Controller::isDown);

    ctrl().LoadingFile();
    EXPECT_EQ(screens(), "s10") << "and the press after that meets the gate again";
    EXPECT_TRUE(Controller::isDown);
}

// Samples the bar in every frame and compares the recorded values exactly with a float loop of the
// same step. More than one step within a frame would lose a value and fail the comparison.
TEST_F(ScreenController, ProgressRunMakesOneHundredFloatStepsAndNeverReachesOne)
{
    load_main();
    h->run(kStartUp);
    std::vector<float> expected;
    // The values come from repeated addition, not from multiplying an index by 0.01f, because the
    // rounding error that builds up is part of the result. Exact decimals would give 99 values
    // below one, 0.01 to 0.99; in float the hundredth is 0.9999993 and still passes the v < 1.0f
    // test.
    for (float v = 0.01f; v < 1.0f; v += 0.01f)
        expected.push_back(v);
    ASSERT_EQ(expected.size(), 100u);
    ASSERT_FLOAT_EQ(expected.back(), 0.9999993f);

    Controller::isDown = true;
    ctrl().loadFile();
    EXPECT_FALSE(Controller::isDown) << "a direct run cancels a pending installation";
    ASSERT_TRUE(Controller::LoadA);

    std::vector<float> seen;
    // Read after loadFile() but before any frame. The recorded list must begin with 0.01, so the
    // call itself must not have moved the bar yet.
    float last = fill();
    const double start = h->runtime().now_seconds();
    // Six seconds outlast the run, so a surplus step after the hundredth would be recorded too.
    while (h->runtime().now_seconds() - start < 6.0) {
        h->frames(1);
        if (fill() != last) {
            last = fill();
            seen.push_back(last);
        }
        // Stops a little short of the run's end, so that the exact frame in which the text and
        // LoadA change does not matter.
        if (h->runtime().now_seconds() - start < 4.9) {
            ASSERT_EQ(h->runtime().find_node("main/s7/btn/text")->label()->text(), "WAIT");
            ASSERT_TRUE(Controller::LoadA);
        }
    }
    EXPECT_EQ(seen, expected);
    EXPECT_NE(fill(), 1.0f);
    EXPECT_EQ(h->runtime().find_node("main/s7/btn/text")->label()->text(), "INSTALL");
    EXPECT_FALSE(Controller::LoadA);
}

// The runs start at 0 s and 1 s and take about five seconds each. At 5.5 s the first has set LoadA
// to false; the test puts it back to true by hand, so that the false seen at 6.5 s can only come
// from the second run.
TEST_F(ScreenController, TwoProgressRunsShareTheBarAndBothEndWithInstall)
{
    load_main();
    h->run(kStartUp);
    ctrl().loadFile();
    h->run(1);
    ctrl().loadFile();
    h->run(4.5);
    EXPECT_FALSE(Controller::LoadA) << "the first run has ended";
    Controller::LoadA = true;
    h->run(1);
    EXPECT_FALSE(Controller::LoadA) << "the second run ends on its own";
    EXPECT_EQ(h->runtime().find_node("main/s7/btn/text")->label()->text(), "INSTALL");
}

TEST_F(ScreenController, SubscribesToTwoListsWhileItLives)
{
    load_main();
    // Holding the ad controller by shared_ptr keeps it alive after its scene is replaced. Only so
    // can its subscriber lists still be read once the screen controller is gone.
    std::shared_ptr<platform::Component> kept;
    for (const auto& c : h->runtime().find_node("main")->components())
        if (std::dynamic_pointer_cast<ISController>(c))
            kept = c;
    auto& ads = static_cast<ISController&>(*kept);
    // The sizes are totals for the whole scene, in which the skin export also refers to this ad
    // controller. A further subscriber from either component would fail these checks.
    EXPECT_EQ(ads.RewardedClosed().size(), 1u);
    EXPECT_EQ(ads.InterstitialClosed().size(), 1u);
    EXPECT_TRUE(ads.RewardedCompleted().empty());
    EXPECT_TRUE(ads.InterstitialShowFailed().empty());
    EXPECT_TRUE(ads.InterstitialOpened().empty());
    EXPECT_TRUE(ads.RewardedShown().empty());
    EXPECT_TRUE(ads.RewardedShowFailed().empty());
    EXPECT_EQ(h->events().count("ad-init", "7f3ce9a41"), 1u);

    // Loading another scene takes the main scene down; both subscriptions must be gone by then, or
    // a later event would call into a destroyed controller.
    ASSERT_TRUE(h->load(R"({"name": "other"})"));
    EXPECT_TRUE(ads.RewardedClosed().empty());
    EXPECT_TRUE(ads.InterstitialClosed().empty());
    for (const auto& line : h->lines())
        EXPECT_NE(line.level, platform::LogLevel::error) << line.text;
}

// --- start-up

TEST(ScreenControllerStartUp, PreloadsAt8SecondsAndShowsTheMainScreenAt15WhateverTheNetworkSaid)
{
    // The same timetable must hold when ads load at once, when no ad is available and when the ad
    // network starts later than the main screen appears.
    for (const char* profile : {"instant", "nofill", "startup=30"}) {
        SCOPED_TRACE(profile);
        const AppStatics statics;
        TestHostOptions options;
        options.ads_profile = profile;
        auto h = std::make_unique<TestHost>(options);
        ASSERT_TRUE(h->load(kMainScene)) << h->log_text();
        const std::size_t at_start = h->events().count("ad-load", "interstitial");
        // The four runs bracket the two deadlines: 7.9 s and 8.1 s around the preload, 14.9 s and
        // 15.1 s around the main screen.
        h->run(7.9);
        EXPECT_EQ(h->events().count("ad-load", "rewarded"), 0u);
        const std::size_t before = h->events().count("ad-load", "interstitial");
        if (std::string(profile) != "nofill") { // a failed load is retried at once
            // With "instant" exactly one more interstitial request has been made by now than right
            // after loading; with "startup=30" there is none yet.
            EXPECT_EQ(before, at_start + (std::string(profile) == "instant" ? 1u : 0u));
        }
        h->run(0.2);
        EXPECT_EQ(h->events().count("ad-load", "rewarded"), 1u);
        const auto kinds = h->events().values("ad-load");
        // Guards the index below: with fewer than two entries, size() - 2 would wrap round to a
        // huge unsigned number.
        ASSERT_GE(kinds.size(), 2u);
        EXPECT_EQ(kinds[kinds.size() - 2], "interstitial");
        EXPECT_EQ(kinds.back(), "rewarded");

        h->run(6.8);
        EXPECT_FALSE(h->events().has("banner-shown"));
        EXPECT_TRUE(h->runtime().find_node("main/s1")->shown_self());
        EXPECT_FALSE(h->runtime().find_node("main/backAds")->shown_self());
        h->run(0.2);
        EXPECT_TRUE(h->events().has("banner-shown"));
        EXPECT_TRUE(h->runtime().find_node("main/backAds")->shown_self());
        EXPECT_FALSE(h->runtime().find_node("main/s1")->shown_self());
        EXPECT_TRUE(h->runtime().find_node("main/s2")->shown_self());
    }
}

// The three flags are set to the opposite of their starting values before the host exists, so the
// checks pass only if the controller's start really writes them.
TEST(ScreenControllerStartUp, FirstRunResetsTheFlagsAndLeavesOtherScreensAlone)
{
    const AppStatics statics;
    Controller::interIsShow = true;
    Controller::isDown = true;
    Controller::LoadA = false;
    auto h = std::make_unique<TestHost>();
    ASSERT_TRUE(h->load(kMainScene));
    h->frames(1);
    EXPECT_FALSE(Controller::interIsShow);
    EXPECT_FALSE(Controller::isDown);
    EXPECT_TRUE(Controller::LoadA);
    EXPECT_FALSE(h->runtime().find_component<Controller>("main")->ads);

    // A screen opened during the start-up stays up beside the main screen.
    h->runtime().find_node("main/s5")->set_shown(true);
    // The end of the start-up only exchanges s1 for s2. It does not hide every other screen as
    // Back() does, which is why s5 and s2 are both up afterwards.
    h->run(kStartUp);
    EXPECT_TRUE(h->runtime().find_node("main/s5")->shown_self());
    EXPECT_TRUE(h->runtime().find_node("main/s2")->shown_self());
}

// --- reward dispatch

TEST_F(ScreenController, ARewardedCloseServesTheInstallationFirstThenTheLowestArmedSkin)
{
    // Rows are filled by position: the flags before the close, whether isSkinFalse() runs, then
    // the state expected after one close. With skins 1 and 3 armed, skin 1 is saved and disarmed,
    // skin 3 stays armed and s2 opens.
    struct Case {
        const char* name;
        bool isDown, skin1, skin2, skin3, skin4;
        bool clear_skins_first;
        // What one closed video does.
        const char* screens;
        std::vector<std::string> saved;
        bool after_down, after1, after2, after3, after4;
        bool progress;
    };
    const std::string album = "Skins Minecraft/";
    // Names under which the saves are recorded: album plus picture name. In the first row the
    // expected save is skin 2 although only skin 3 is armed: it belongs to the pending
    // installation, and skin 3 keeps its flag for a later video.
    const std::string skin1 = album + quorbelinth::get("Skin1"), skin2 = album + quorbelinth::get("Skin2"),
                      skin4 = album + quorbelinth::get("Skin4");
    // clang-format off
    const Case cases[] = {
        {"installation pending beside a skin", true, false, false, true, false, false, "s7", {skin2},
         false, false, false, true, false, true},
        {"skins 3 and 1 armed", false, true, false, true, false, false, "s2", {skin1},
         false, false, false, true, false, false},
        {"skins 2 and 4 armed", false, false, true, false, true, false, "s2", {skin2},
         false, false, false, false, true, false},
        {"skin 4 alone", false, false, false, false, true, false, "s2", {skin4},
         false, false, false, false, false, false},
        {"nothing pending", false, false, false, false, false, false, "s9", {},
         false, false, false, false, false, false},
        {"all skins cleared first", false, true, true, true, true, true, "s9", {},
         false, false, false, false, false, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_host();
        load_main();
        // The dispatch opens s7 or s2, never s9, so a row that expects "s9" proves that no switch
        // was made.
        ctrl().Back(node("main/s9"));
        // The flags are set after loading because the controller's start resets isDown.
        Controller::isDown = c.isDown;
        SaveSkin::isSkin1 = c.skin1;
        SaveSkin::isSkin2 = c.skin2;
        SaveSkin::isSkin3 = c.skin3;
        SaveSkin::isSkin4 = c.skin4;
        if (c.clear_skins_first)
            ctrl().isSkinFalse();

        // Raises the event directly, with no video played. The flags and the screen are checked
        // before another frame runs, so the dispatch has to change them within this call.
        h->host().ads().events().rewarded_closed.raise();
        EXPECT_EQ(h->count_logged("onRewardedVideoFinished"), 1u);
        EXPECT_EQ(screens(), c.screens);
        EXPECT_EQ(Controller::isDown, c.after_down);
        EXPECT_EQ(SaveSkin::isSkin1, c.after1);
        EXPECT_EQ(SaveSkin::isSkin2, c.after2);
        EXPECT_EQ(SaveSkin::isSkin3, c.after3);
        EXPECT_EQ(SaveSkin::isSkin4, c.after4);
        // Long enough for the notice, which appears after one second and stays for two, and for
        // the first progress steps to move the bar off zero.
        h->run(1.2);
        EXPECT_EQ(gallery_saves(), c.saved);
        EXPECT_EQ(fill() > 0, c.progress);
        EXPECT_EQ(shown("main/toast"), !c.saved.empty()) << "the notice follows every served request";
    }
}

TEST_F(ScreenController, EachClosedVideoServesOneArmedSkin)
{
    load_main();
    // Armed in the order 3, then 1, so that the result shows the lowest number being served first
    // and not the earliest request.
    SaveSkin::isSkin3 = true;
    SaveSkin::isSkin1 = true;
    const std::string album = "Skins Minecraft/";
    // The real path: the save buttons ask for a video, the network closes it.
    h->run(kStartUp);
    isc().ShowRewarded();
    ASSERT_TRUE(h->host().ads().close()) << "closed before the reward: the dispatch runs all the same";
    h->run(1);
    EXPECT_EQ(gallery_saves(), std::vector<std::string>{album + quorbelinth::get("Skin1")});
    EXPECT_TRUE(SaveSkin::isSkin3);
    EXPECT_FALSE(h->logged("Rewarded is completed"));

    // The second close finds only skin 3 armed. The list checked next is cumulative and therefore
    // still starts with skin 1.
    h->host().ads().events().rewarded_closed.raise();
    h->run(1);
    EXPECT_EQ(gallery_saves(),
              (std::vector<std::string>{album + quorbelinth::get("Skin1"), album + quorbelinth::get("Skin3")}));
    EXPECT_FALSE(SaveSkin::isSkin3);

    h->host().ads().events().rewarded_closed.raise();
    h->run(1);
    EXPECT_EQ(gallery_saves().size(), 2u) << "nothing left to serve";
    // The line is logged once per close, including the third one, which had nothing to serve.
    EXPECT_EQ(h->count_logged("onRewardedVideoFinished"), 3u);
}

TEST_F(ScreenController, SkinSavesStartedByTheDispatchOutliveTheSkinScreen)
{
    load_main();
    // Puts s5 up so that the dispatch has to hide it when it opens s2. The save begun in that same
    // dispatch must still reach the gallery.
    ctrl().Back(node("main/s5"));
    SaveSkin::isSkin2 = true;
    h->host().ads().events().rewarded_closed.raise();
    EXPECT_FALSE(shown("main/s5"));
    EXPECT_EQ(gallery_saves().size(), 1u);
    EXPECT_TRUE(h->logged("SKIN DOWNLOAD")) << h->log_text();
}

// --- saved-to-gallery notice

TEST_F(ScreenController, NoticeWaitsOneSecondThenShowsForTwo)
{
    // Checks fall at 0.9, 1.1, 2.9 and 3.1 s after the call, just before and after each of the two
    // moments at which the label changes.
    load_main();
    ctrl().Toast();
    h->run(0.9);
    EXPECT_FALSE(shown("main/toast"));
    h->run(0.2);
    EXPECT_TRUE(shown("main/toast"));
    EXPECT_EQ(toast_text(), "Saved to Gallery");
    h->run(1.8);
    EXPECT_TRUE(shown("main/toast"));
    h->run(0.2);
    EXPECT_FALSE(shown("main/toast"));
}

TEST_F(ScreenController, NoticeTakesTheDeviceLanguageWhenItShows)
{
    // The last two rows have no text of their own and fall back to English. They follow the Arabic
    // row, so the label must be written anew each time and not merely left alone.
    struct Case {
        platform::SystemLanguage language;
        const char* text;
    };
    const Case cases[] = {
        {platform::SystemLanguage::english, "Saved to Gallery"},
        {platform::SystemLanguage::russian, "Загружено в галерею"},
        {platform::SystemLanguage::spanish, "Guardado en la galería"},
        {platform::SystemLanguage::portuguese, "Salvo na Galeria"},
        {platform::SystemLanguage::arabic, "تم الحفظ في المعرض"},
        {platform::SystemLanguage::french, "Saved to Gallery"},
        {platform::SystemLanguage::unknown, "Saved to Gallery"},
    };
    load_main();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ctrl().Toast();
        // Halfway through the one-second wait. A text chosen when Toast() was called would still
        // be in the previous language and fail the check at 1.1 s.
        h->run(0.5);
        h->host().app().set_language(c.language); // after the start, before the text
        h->run(0.6);
        EXPECT_EQ(toast_text(), c.text);
        // Brings the case to 3.6 s, past the hiding at 3 s, so that one row's notice cannot hide
        // the next row's label.
        h->run(2.5);
    }
}

// The runs do not know of each other. The first shows the label at 1 s and hides it at 3 s; the
// second, started at 1.5 s, shows it at 2.5 s and hides it at 4.5 s.
TEST_F(ScreenController, ASecondNoticeVanishesWhenTheFirstOneHides)
{
    load_main();
    ctrl().Toast();
    h->run(1.5);
    ctrl().Toast();
    h->run(1.2); // 2.7 s: both runs have shown the label
    EXPECT_TRUE(shown("main/toast"));
    h->run(0.4); // 3.1 s: the first run hides it, the second's 2 s are not over
    EXPECT_FALSE(shown("main/toast"));
    // At 4.7 s the second run is over too; its own hiding meets a label that is already hidden,
    // and nothing shows it again.
    h->run(1.6);
    EXPECT_FALSE(shown("main/toast"));
}

} // namespace
