// The back key: a plain screen switch, only on the platforms that have the
// key, only on its going down, only for components whose node is shown.
#include "app/back_android1.h"
#include "platform/app_info.h"
#include "skins/save_skin.h"
#include "support/app_statics.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> all_screens()
{
    std::vector<std::string> paths;
    for (int i = 1; i <= 10; ++i)
        paths.push_back("main/s" + std::to_string(i));
    return paths;
}

// A backAndroid1 entry for a node's "components" list.
std::string back_key(const std::string& number_scene, const std::vector<std::string>& screens)
{
    std::string fields = R"("NumberScene": ")" + number_scene + "\"";
    for (std::size_t i = 0; i < screens.size(); ++i)
        fields += R"(, "s)" + std::to_string(i + 1) + R"(": ")" + screens[i] + "\"";
    return R"({"type": "backAndroid1", "fields": {)" + fields + "}}";
}

// Screens s1 ... s10 of which only `shown_screen` is shown; `extra` holds more
// children of the root, `components` the components of some screens (by number).
std::string scene(int shown_screen, const std::vector<std::pair<int, std::string>>& components,
                  const std::string& extra = "")
{
    std::string children;
    for (int i = 1; i <= 10; ++i) {
        std::string node = R"({"name": "s)" + std::to_string(i) + R"(", "shown": )" +
                           (i == shown_screen ? "true" : "false");
        std::string list;
        for (const auto& [screen, component] : components)
            if (screen == i)
                list += (list.empty() ? "" : ", ") + component;
        if (!list.empty())
            node += R"(, "components": [)" + list + "]";
        children += node + "}, ";
    }
    return R"({"name": "main", "children": [)" + children + R"({"name": "spare", "shown": false})" + extra + "]}";
}

TestHostOptions on_platform(platform::PlatformKind kind)
{
    TestHostOptions options;
    options.platform = kind;
    return options;
}

// The shown screens, in order, as "s1,s6".
std::string shown_screens(TestHost& host)
{
    std::string out;
    for (int i = 1; i <= 10; ++i) {
        auto node = host.runtime().find_node("main/s" + std::to_string(i));
        if (node && node->shown_self())
            out += (out.empty() ? "s" : ",s") + std::to_string(i);
    }
    return out;
}

// Screen 2 is visible and returns to screen 1; screen 3 is hidden and would
// return to screen 4.
const std::string kScreens =
    scene(2, {{2, back_key("main/s1", all_screens())}, {3, back_key("main/s4", all_screens())}});

struct PlatformCase {
    platform::PlatformKind kind;
    std::string after_press;
};

TEST(BackKey, SwitchesOnlyOnAndroidAndTheWindowsEditor)
{
    const PlatformCase cases[] = {
        {platform::PlatformKind::android, "s1"},
        {platform::PlatformKind::windows_editor, "s1"},
        {platform::PlatformKind::linux, "s2"},
        {platform::PlatformKind::ios, "s2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(platform::platform_name(c.kind)));
        TestHost host(on_platform(c.kind));
        ASSERT_TRUE(host.load(kScreens)) << host.log_text();
        host.frames(2);
        host.runtime().press_back();
        host.frames(1);
        // The target is one of the ten hidden screens and still ends up shown;
        // the component on the hidden screen 3 does not react (screen 4 stays hidden).
        EXPECT_EQ(shown_screens(host), c.after_press);
        EXPECT_EQ(host.log_text().find("[error]"), std::string::npos) << host.log_text();
    }
}

TEST(BackKey, ActsOnceOnTheKeyGoingDownNotWhileItIsHeld)
{
    TestHost host;
    ASSERT_TRUE(host.load(kScreens));
    host.frames(1);
    host.runtime().press_back();
    EXPECT_EQ(shown_screens(host), "s2") << "the key goes down in the next frame";
    host.frames(1);
    EXPECT_EQ(shown_screens(host), "s1");

    // Screen 2 shown again: later frames without a new press switch nothing.
    host.runtime().find_node("main/s2")->set_shown(true);
    host.frames(30);
    EXPECT_EQ(shown_screens(host), "s1,s2");

    host.runtime().press_back();
    host.frames(1);
    EXPECT_EQ(shown_screens(host), "s1");
}

TEST(BackKey, ComponentOnAHiddenScreenIgnoresTheKeyUntilItsScreenIsShown)
{
    TestHost host;
    ASSERT_TRUE(host.load(kScreens));
    host.frames(1);
    // Screen 3 visible instead of screen 2: now the other component answers.
    host.runtime().find_node("main/s2")->set_shown(false);
    host.runtime().find_node("main/s3")->set_shown(true);
    host.frames(1);
    host.runtime().press_back();
    host.frames(1);
    EXPECT_EQ(shown_screens(host), "s4");
}

TEST(BackKey, TwoShownComponentsBothSwitchInTheSameFrameAndTheLastOneDecides)
{
    auto screens_but_5 = all_screens();
    screens_but_5[4] = "main/spare";
    struct Case {
        const char* name;
        std::vector<std::string> second_hides;
        const char* after_press;
    };
    const Case cases[] = {
        {"the second hides what the first showed", all_screens(), "s6"},
        {"the second leaves the first's screen alone", screens_but_5, "s5,s6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sit outside the ten screens, on nodes that stay shown.
        // clang-format off
        const std::string keys = R"(, {"name": "keys", "children": [
            {"name": "a", "components": [)" + back_key("main/s5", all_screens()) + R"(]},
            {"name": "b", "components": [)" + back_key("main/s6", c.second_hides) + "]}]}";
        // clang-format on
        TestHost host;
        ASSERT_TRUE(host.load(scene(1, {}, keys))) << host.log_text();
        host.frames(1);
        host.runtime().press_back();
        host.frames(1);
        EXPECT_EQ(shown_screens(host), c.after_press);
    }
}

// On a phone a full-screen ad takes the back key: the screen under it stays,
// and the key reaches the app again once the ad is gone.
TEST(BackKey, AFullScreenAdOwnsTheKeyWhileItShows)
{
    for (const char* kind : {"interstitial", "rewarded"}) {
        SCOPED_TRACE(kind);
        TestHost host;
        ASSERT_TRUE(host.load(kScreens)) << host.log_text();
        auto& ads = host.host().ads();
        ads.init("key", {});
        const bool interstitial = std::string(kind) == "interstitial";
        interstitial ? ads.load_interstitial() : ads.load_rewarded();
        host.frames(2);
        interstitial ? ads.show_interstitial() : ads.show_rewarded();
        ASSERT_NE(ads.showing(), host::ShowingAd::none);

        EXPECT_EQ(host.host().press_back(), host::BackKeyTaker::fullscreen_ad);
        host.frames(2);
        EXPECT_EQ(shown_screens(host), "s2");
        EXPECT_NE(ads.showing(), host::ShowingAd::none) << "the ad plays on";

        ASSERT_TRUE(ads.close());
        host.frames(2);
        ASSERT_EQ(ads.showing(), host::ShowingAd::none);
        EXPECT_EQ(host.host().press_back(), host::BackKeyTaker::app);
        host.frames(1);
        EXPECT_EQ(shown_screens(host), "s1");
    }
}

// Scenes without screens of their own go back by loading a scene.
TEST(BackKey, OnASceneWithoutScreensLoadsTheSceneToReturnTo)
{
    const PlatformCase cases[] = {
        {platform::PlatformKind::android, "2"},
        {platform::PlatformKind::windows_editor, "2"},
        {platform::PlatformKind::linux, "5"},
        {platform::PlatformKind::ios, "5"},
    };
    test::TempDir dir;
    test::write_file(dir / "guide.json", R"({"name": "guide",
        "components": [{"type": "backAndroidScene", "fields": {"NumberScene": 2}}]})");
    test::write_file(dir / "catalogue.json", R"({"name": "main"})");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(platform::platform_name(c.kind)));
        TestHost host(on_platform(c.kind));
        host.runtime().set_scene_list({{2, dir / "catalogue.json"}, {5, dir / "guide.json"}});
        ASSERT_TRUE(host.runtime().load_scene(5)) << host.log_text();
        host.frames(2);
        EXPECT_EQ(host.runtime().scene_index(), 5) << "no key, no load";
        host.host().press_back();
        host.frames(1);
        EXPECT_EQ(std::to_string(host.runtime().scene_index()), c.after_press) << host.log_text();
    }
}

TEST(BackKey, NotAdFromAButtonSwitchesOnEveryPlatform)
{
    // clang-format off
    const std::string panel = R"(, {"name": "panel",
        "components": [)" + back_key("main/s1", all_screens()) + R"(],
        "button": {"calls": [{"path": "main/panel", "type": "backAndroid1", "op": "NotAd", "node": "main/s7"}]}})";
    // clang-format on
    TestHost host(on_platform(platform::PlatformKind::linux));
    ASSERT_TRUE(host.load(scene(2, {}, panel))) << host.log_text();
    host.frames(1);
    host.runtime().press_back();
    host.frames(1);
    EXPECT_EQ(shown_screens(host), "s2");
    host.click("main/panel");
    EXPECT_EQ(shown_screens(host), "s7");
}

// On the shipped skin screen the key that leaves it also disarms the skin
// picked there, and only where the key leaves it: a key that does nothing
// leaves the skin the user is looking at armed.
TEST(BackKey, LeavingTheShippedSkinScreenDisarmsThePickedSkinWhereTheKeyLeavesIt)
{
    struct Case {
        platform::PlatformKind kind;
        bool leaves;
    };
    const Case cases[] = {
        {platform::PlatformKind::android, true},
        {platform::PlatformKind::windows_editor, true},
        {platform::PlatformKind::linux, false},
        {platform::PlatformKind::ios, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(platform::platform_name(c.kind)));
        AppStatics statics;
        TestHostOptions options = on_platform(c.kind);
        options.scenes_dir = std::string(ADDON_SOURCE_DIR) + "/scenes";
        TestHost host(options);
        ASSERT_TRUE(host.runtime().load_scene(2)) << host.log_text();
        host.frames(1);
        for (int i = 1; i <= 10; ++i)
            host.runtime().find_node("main/s" + std::to_string(i))->set_shown(i == 4);
        host.frames(1);
        // The catalogue's first paid switch has no interstitial: the skin screen shows at once.
        host.click("main/s4/tiles/skin1");
        host.frames(1);
        ASSERT_TRUE(host.runtime().find_node("main/s6")->shown_self());
        ASSERT_TRUE(Tarnowick::Ads::SaveSkin::isSkin1);
        host.runtime().press_back();
        host.frames(1);
        EXPECT_EQ(shown_screens(host), c.leaves ? "s4" : "s6");
        EXPECT_EQ(Tarnowick::Ads::SaveSkin::isSkin1, !c.leaves);
        EXPECT_EQ(host.log_text().find("[error]"), std::string::npos) << host.log_text();
    }
}

// Whether the back key would do anything on what shows: taken where a shown
// screen's component looks at it (on the platforms that have the key), not
// on a screen without one nor where no component reads it; a front lets the
// person's back gesture leave the app where it is not taken.
TEST(BackKey, TheHostTellsWhetherTheScreenShownTakesTheBackKey)
{
    struct Case {
        const char* what;
        platform::PlatformKind kind;
        int shown;
        bool taken;
    };
    const Case cases[] = {
        {"a screen with a back component", platform::PlatformKind::android, 2, true},
        {"... in the editor", platform::PlatformKind::windows_editor, 2, true},
        {"a screen without one (its component is on a hidden screen)", platform::PlatformKind::android, 4, false},
        {"a back component on linux, which has no back key", platform::PlatformKind::linux, 2, false},
        {"... nor has ios", platform::PlatformKind::ios, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHost host(on_platform(c.kind));
        const std::string screens =
            scene(c.shown, {{2, back_key("main/s1", all_screens())}, {3, back_key("main/s4", all_screens())}});
        ASSERT_TRUE(host.load(screens)) << host.log_text();
        host.frames(2);
        EXPECT_EQ(host.host().back_key_taken(), c.taken);
    }

    // It follows the screen: after the back went to screen 1, which has no
    // back component, nothing takes the next press.
    TestHost host;
    ASSERT_TRUE(host.load(kScreens));
    host.frames(2);
    ASSERT_TRUE(host.host().back_key_taken());
    host.runtime().press_back();
    host.frames(2);
    ASSERT_EQ(shown_screens(host), "s1");
    EXPECT_FALSE(host.host().back_key_taken());
}

} // namespace
