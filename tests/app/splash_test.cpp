// The splash scenes, their once-per-process guards, the progress bar and the
// scene loader buttons, run through the real runtime's scene list.
#include "app/load_notad.h"
#include "app/splash.h"
#include "app/splash1.h"
#include "catalog/quorbelinth.h"
#include "support/app_statics.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Scene 0 moves on by Splash, scene 1 by Splash1; scene 2 stands for the main
// scene. Every scene has loader buttons back to the splash scenes, to an
// index that does not exist, and to quit.
std::string scene_text(const std::string& root, const std::string& components)
{
    // Builds one child node whose button makes a single call on the load_notad component of the
    // root. The root's name therefore appears in two places: the button "to0" of "splash0" calls
    // the path "splash0", and a test presses it as "splash0/to0".
    auto loader = [&](const std::string& name, const std::string& call) {
        return R"({"name": ")" + name + R"(", "button": {"calls": [{"path": ")" + root +
               R"(", "type": "load_notad", )" + call + "}]}}";
    };
    return R"({"name": ")" + root + R"(", "components": [{"type": "load_notad"})" + components + R"(], "children": [)" +
           loader("to0", R"("op": "LoadScene", "int": 0)") + ", " + loader("to1", R"("op": "LoadScene", "int": 1)") +
           ", " + loader("to7", R"("op": "LoadScene", "int": 7)") + ", " + loader("quit", R"("op": "Exit")") +
           R"(, {"name": "name", "label": {"text": ""}}, {"name": "bar", "image": {"fill": 0}}]})";
}

// The three scenes are written to temporary files and given to the runtime as a map from index to
// path. The map holds 0 to 2, which is what makes 7 an unknown index for the "to7" button.
class SplashScenes : public ::testing::Test {
protected:
    SplashScenes()
    {
        std::map<int, std::string> files;
        const std::pair<int, std::string> scenes[] = {
            {0, scene_text("splash0", R"(, {"type": "Splash"})")},
            {1, scene_text("splash1", R"(, {"type": "Splash1"})")},
            {2, scene_text("main", "")},
        };
        for (const auto& [index, text] : scenes) {
            std::string path = dir / ("scene" + std::to_string(index) + ".json");
            test::write_file(path, text);
            files[index] = path;
        }
        host.runtime().set_scene_list(files);
    }

    int scene() { return host.runtime().scene_index(); }
    std::size_t loads_of(int index) { return host.events().count("scene-loaded", std::to_string(index)); }
    // Counts the error lines logged so far, so a test has to take the number before and after the
    // step it checks.
    std::size_t error_lines() const
    {
        auto lines = host.lines();
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const host::LogLine& l) {
            return l.level == platform::LogLevel::error;
        }));
    }

    // Members are built in this order, before the constructor body writes the scene files, and
    // destroyed in reverse. The host therefore goes first, while the folder with its scene files
    // and the statics still exist.
    AppStatics statics;
    test::TempDir dir;
    TestHost host;
};

TEST_F(SplashScenes, EachSplashMovesOnAfterFiveSecondsAndOnlyOncePerProcess)
{
    ASSERT_TRUE(host.runtime().load_scene(0)) << host.log_text();
    // The two runs bracket the switch: nothing may happen by 4.9 seconds, and by 5.1 the next
    // scene must be open.
    host.run(4.9);
    EXPECT_EQ(scene(), 0);
    host.run(0.2);
    ASSERT_EQ(scene(), 1) << host.log_text();
    EXPECT_EQ(Splash::SceneNumber, 1);
    EXPECT_EQ(Splash1::SceneNumber1, 1);

    // Scene 1 opened shortly before the last run ended, so its own five seconds are counted from
    // there. This check falls close to the second switch, which makes it sensitive to the frame
    // length.
    host.run(4.9);
    EXPECT_EQ(scene(), 1);
    host.run(0.2);
    ASSERT_EQ(scene(), 2) << host.log_text();
    EXPECT_EQ(Splash1::SceneNumber1, 2);

    // Back to each splash scene through the loader buttons: both now stay put.
    host.click("main/to0");
    host.frames(1);
    ASSERT_EQ(scene(), 0);
    // Twelve seconds is more than twice the wait, so a splash scene that still moved on would be
    // caught.
    host.run(12);
    EXPECT_EQ(scene(), 0);
    host.click("splash0/to1");
    host.frames(1);
    ASSERT_EQ(scene(), 1);
    host.run(12);
    EXPECT_EQ(scene(), 1);

    // Scene 1 was opened twice, by Splash and by the button, but scene 2 just once, because
    // Splash1 did not move on again at its second showing.
    EXPECT_EQ(loads_of(1), 2u) << host.events().text();
    EXPECT_EQ(loads_of(2), 1u) << host.events().text();
    EXPECT_EQ(Splash::SceneNumber, 1);
    EXPECT_EQ(Splash1::SceneNumber1, 2);
}

TEST_F(SplashScenes, SecondSplashMovesOnEvenWhenOpenedFirst)
{
    // The guards are independent: Splash1 does not wait for Splash.
    ASSERT_TRUE(host.runtime().load_scene(1));
    host.run(5.1);
    EXPECT_EQ(scene(), 2);
    // Scene 0 was not opened here, so its counter is still 0 while that of Splash1 has gone to 2.
    EXPECT_EQ(Splash::SceneNumber, 0);
    EXPECT_EQ(Splash1::SceneNumber1, 2);
}

TEST_F(SplashScenes, LoaderButtonOpensSceneByIndexAtTheEndOfTheFrame)
{
    Splash::SceneNumber = 1; // keep scene 0 from moving on by itself
    ASSERT_TRUE(host.runtime().load_scene(0));
    host.frames(1);
    host.click("splash0/to1");
    EXPECT_EQ(scene(), 0) << "the load waits for the end of the frame";
    host.frames(1);
    EXPECT_EQ(scene(), 1);
    // Finding a node under the new root name shows that the scene's content was replaced, not just
    // the index.
    EXPECT_NE(host.runtime().find_node("splash1/bar"), nullptr);
}

TEST_F(SplashScenes, LoaderButtonWithAnUnknownIndexLogsOneErrorAndKeepsTheScene)
{
    Splash::SceneNumber = 1;
    ASSERT_TRUE(host.runtime().load_scene(0));
    host.frames(1);
    const auto errors_before = error_lines();
    host.click("splash0/to7");
    // The first frame reaches the point where the load is tried; the second shows that no late
    // load or further error follows.
    host.frames(2);
    EXPECT_EQ(scene(), 0);
    EXPECT_NE(host.runtime().find_node("splash0/bar"), nullptr);
    EXPECT_EQ(error_lines(), errors_before + 1) << host.log_text();
    EXPECT_FALSE(host.events().has("scene-loaded", "7"));
}

TEST_F(SplashScenes, ExitButtonAsksTheRuntimeToQuit)
{
    Splash::SceneNumber = 1;
    ASSERT_TRUE(host.runtime().load_scene(0));
    host.frames(1);
    EXPECT_FALSE(host.runtime().quit_requested());
    // No frame is run before the next check: unlike a scene load, the quit request must be visible
    // straight after the click.
    host.click("splash0/quit");
    EXPECT_TRUE(host.runtime().quit_requested());
}

// The values the bar shows: a 32-bit float that starts at 0.01 and grows by
// 0.01 while it stays below 1.
std::vector<float> expected_bar()
{
    // Repeats the additions in 32-bit floats, because the test compares for exact equality.
    // Rounding also decides the count: the hundredth value is about 0.9999993, still below 1, so
    // it is kept, and the next sum ends the loop.
    std::vector<float> values;
    float fill = 0.01f;
    for (;;) {
        values.push_back(fill);
        fill += 0.01f;
        if (!(fill < 1.0f))
            break;
    }
    return values;
}

constexpr const char* kBarScene = R"({"name": "splash",
  "components": [{"type": "sp", "fields": {"loadingImage": "splash/bar"}},
                 {"type": "SetSplashName", "fields": {"GameName1": "splash/name"}}],
  "children": [{"name": "bar", "image": {"fill": 0}}, {"name": "name", "label": {"text": "x"}}]})";

TEST(SplashBar, FillsInOneHundredStepsOverFifteenSecondsAndRestartsWithEachScene)
{
    const std::vector<float> expected = expected_bar();
    ASSERT_EQ(expected.size(), 100u);
    EXPECT_FLOAT_EQ(expected.back(), 0.9999993f);
    EXPECT_LT(expected.back(), 1.0f);

    TestHost host;
    // The second round reuses the host, whose clock is not assumed to start at zero again, so
    // times are measured from each load.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("scene load " + std::to_string(round + 1));
        ASSERT_TRUE(host.runtime().load_scene_text(kBarScene, "bar scene", 0)) << host.log_text();
        const double loaded_at = host.runtime().now_seconds();
        auto bar = host.runtime().find_node("splash/bar");
        ASSERT_NE(bar, nullptr);

        std::vector<float> shown;
        std::vector<double> times;
        float last = bar->image()->fill();
        // A hundred steps 0.15 seconds apart end at 15.0; the extra second would reveal a step too
        // many.
        while (host.runtime().now_seconds() - loaded_at < 16.0) {
            host.frames(1);
            float now = bar->image()->fill();
            // Looks at the bar once a frame, so two steps within one frame would be recorded as
            // one and the count below would fail.
            if (now != last) {
                shown.push_back(now);
                times.push_back(host.runtime().now_seconds() - loaded_at);
                last = now;
            }
        }
        // Must stop the test on a mismatch, since the loop below indexes both vectors by the same
        // number.
        ASSERT_EQ(shown.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(shown[i], expected[i]) << "step " << i + 1;
        EXPECT_NEAR(times.front(), 0.15, 0.05);
        EXPECT_NEAR(times.back(), 15.0, 0.05);
        EXPECT_EQ(bar->image()->fill(), expected.back()) << "nothing follows the last step";
    }
}

TEST(SplashName, ShowsThePublisherAccountName)
{
    TestHost host;
    ASSERT_TRUE(host.runtime().load_scene_text(kBarScene, "bar scene", 0));
    host.frames(1);
    auto name = host.runtime().find_node("splash/name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->label()->text(), "Ossembrae");
    EXPECT_EQ(name->label()->text(), quorbelinth::get("AccountName"));
}

} // namespace
