// The install buttons' progress runs: their hundred 1 % steps, the install
// word, the rating prompt, the per-class flags and the scene a later press
// loads.
#include "install/install_progress.h"
#include "install/load_file.h"
#include "install/load_file_mc_1.h"
#include "install/load_file_mc_2.h"
#include "install/load_file_mc_3.h"
#include "support/app_statics.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// One add-on screen per class, each with its own bar, percentage label,
// button and (for the rating prompt) two hidden images.
enum class Parts { with_prompt, plain, bar_only };

// Builds the JSON of one screen from a template in which NAME and TYPE are marks to be replaced.
// The search is case-sensitive, so the keys "name" and "type" stay as they are.
std::string screen(const std::string& name, const std::string& type, Parts parts)
{
    std::string fields = R"("loadingImage": "main/NAME/bar", "btnText": "main/NAME/btn")";
    // With bar_only the field is left out but the pct node is still in the scene, so a test can
    // see that its text stays at 0%.
    if (parts != Parts::bar_only)
        fields += R"(, "loadingText": "main/NAME/pct")";
    if (parts == Parts::with_prompt)
        fields += R"(, "Rat": "main/NAME/rat", "grey": "main/NAME/grey")";
    std::string s = R"({"name": "NAME", "components": [{"type": "TYPE", "fields": {)" + fields + R"(}}],
      "children": [
        {"name": "bar", "image": {"fill": 0.0}},
        {"name": "pct", "label": {"text": "0%"}},
        {"name": "btn", "label": {"text": "DOWNLOAD"},
         "button": {"calls": [{"path": "main/NAME", "type": "TYPE", "op": "LoadingFile"}]}},
        {"name": "rat", "shown": false, "image": {}},
        {"name": "grey", "shown": false, "image": {}}
      ]})";
    // The search goes on behind the inserted text, so an inserted value is not searched again and
    // the loop ends even if it contained the mark. For screen m2, main/NAME/bar becomes
    // main/m2/bar.
    for (auto [from, to] : {std::pair<std::string, std::string>{"NAME", name}, {"TYPE", type}})
        for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
    return s;
}

// Built before main runs, from literals and screen() alone, so it depends on no other static
// object. The screen names give the paths the tests use, such as main/m2/btn.
const std::string kScene = R"({"name": "main", "children": [)" + screen("f", "LoadFile", Parts::with_prompt) + "," +
                           screen("m1", "LoadFileMC_1", Parts::bar_only) + "," +
                           screen("m2", "LoadFileMC_2", Parts::plain) + "," +
                           screen("m3", "LoadFileMC_3", Parts::plain) + "]}";

class InstallProgress : public ::testing::Test {
protected:
    void SetUp() override { make_host(platform::SystemLanguage::english); }
    void TearDown() override { host.reset(); }

    // A fresh host, and the flags of completed runs as at process start.
    void make_host(platform::SystemLanguage language)
    {
        // The old host goes first, so the flags are put back while no host is running. A flag left
        // over from an earlier run would make the next press load a scene instead of starting the
        // progress.
        host.reset();
        statics.start_over();
        TestHostOptions options;
        options.language = language;
        host = std::make_unique<TestHost>(options);
        ASSERT_TRUE(host->load(kScene)) << host->log_text();
        // The scenes a press after a completed run goes to.
        std::map<int, std::string> scenes;
        // 11 belongs to LoadFile, 16 to LoadFileMC_2 and 21 to LoadFileMC_3. LoadFileMC_1 loads no
        // scene and needs no entry.
        for (int index : {11, 16, 21}) {
            const std::string file = "scenes/s" + std::to_string(index) + ".json";
            host->put_asset(file, R"({"name": "scene)" + std::to_string(index) + R"("})");
            scenes[index] = host->asset_dir() + "/" + file;
        }
        host->runtime().set_scene_list(std::move(scenes));
    }

    // These three helpers dereference what find_node gives, so the path must name a node of the
    // loaded scene that has the part asked for: a label for text, an image for fill.
    std::string text(const std::string& path) { return host->runtime().find_node(path)->label()->text(); }
    float fill(const std::string& path) { return host->runtime().find_node(path)->image()->fill(); }
    bool shown(const std::string& path) { return host->runtime().find_node(path)->shown_self(); }

    // Presses the screen's button and follows the run frame by frame until
    // it has set the button's label: every percentage and fill it showed.
    struct Run {
        std::vector<std::string> labels;
        std::vector<float> fills;
        double seconds = 0;
    };
    // Samples once after each frame and keeps only changes: a value that stands for three frames
    // gives one entry, and the starting 0% gives none. The button must still read DOWNLOAD at the
    // call, or the loop ends at once with empty lists.
    Run run_to_end(const std::string& screen_name)
    {
        Run run;
        const std::string base = "main/" + screen_name;
        const double start = host->runtime().now_seconds();
        host->click(base + "/btn");
        std::string label = text(base + "/pct");
        float last_fill = fill(base + "/bar");
        // A run takes about 5 s, or 300 frames at 60 a second. The limit of 1000 ends the loop
        // when the label never changes, so a broken run fails the checks instead of hanging.
        for (int frame = 0; frame < 1000 && text(base + "/btn") == "DOWNLOAD"; ++frame) {
            host->frames(1);
            if (text(base + "/pct") != label)
                run.labels.push_back(label = text(base + "/pct"));
            if (fill(base + "/bar") != last_fill)
                run.fills.push_back(last_fill = fill(base + "/bar"));
        }
        run.seconds = host->runtime().now_seconds() - start;
        return run;
    }

    // First: it outlives the host.
    AppStatics statics;
    std::unique_ptr<TestHost> host;
};

TEST_F(InstallProgress, ARunShowsOneHundredStepsFromOneToOneHundredPercent)
{
    const Run run = run_to_end("f");

    std::vector<std::string> expected;
    for (int p = 1; p <= 100; ++p)
        expected.push_back(std::to_string(p) + "%");
    EXPECT_EQ(run.labels, expected);
    ASSERT_EQ(run.fills.size(), 100u);
    EXPECT_FLOAT_EQ(run.fills.front(), 0.01f);
    // The last fill lies just below 1, not at 1, so a test for exactly 1 would miss the end of the
    // run. The label is rounded and already reads 100%.
    EXPECT_LT(run.fills.back(), 1.0f);
    EXPECT_GT(run.fills.back(), 0.9999f);
    // A hundred waits of 0.05 s make 5 s; the tolerance is three frames of 1/60 s.
    EXPECT_NEAR(run.seconds, 5.0, 0.05);
    EXPECT_EQ(text("main/f/btn"), "Install");
    EXPECT_TRUE(LoadFile::A);
}

TEST_F(InstallProgress, TheBarKeepsItsLookUntilTheFirstWaitIsOver)
{
    host->click("main/m2/btn");
    host->frames(2); // 1/30 s: still inside the first 0.05 s
    EXPECT_EQ(text("main/m2/pct"), "0%");
    EXPECT_EQ(fill("main/m2/bar"), 0.0f);
    // The third frame brings the time to 3/60 = 0.05 s, which ends the first wait and shows the
    // first step.
    host->frames(1);
    EXPECT_EQ(text("main/m2/pct"), "1%");
}

TEST_F(InstallProgress, OnlyLoadFileShowsTheRatingPromptAtTheEnd)
{
    struct Case {
        const char* screen;
        bool prompt;
    };
    // The three runs share one host. That works because each class has its own flag: a finished m2
    // does not turn the press on m3 into a scene load.
    for (const Case& c : {Case{"m2", false}, Case{"m3", false}, Case{"f", true}}) {
        SCOPED_TRACE(c.screen);
        const std::string base = std::string("main/") + c.screen;
        run_to_end(c.screen);
        EXPECT_EQ(shown(base + "/rat"), c.prompt);
        EXPECT_EQ(shown(base + "/grey"), c.prompt);
    }
}

TEST_F(InstallProgress, TheInstallWordFollowsTheSystemLanguage)
{
    struct Case {
        platform::SystemLanguage language;
        const char* word;
    };
    // Four languages have a word of their own; German and unknown stand for the rest, which fall
    // back to the English word.
    const Case cases[] = {
        {platform::SystemLanguage::russian, "Установить"}, {platform::SystemLanguage::spanish, "Instalar"},
        {platform::SystemLanguage::portuguese, "Instale"}, {platform::SystemLanguage::arabic, "تثبيت"},
        {platform::SystemLanguage::english, "Install"},    {platform::SystemLanguage::german, "Install"},
        {platform::SystemLanguage::unknown, "Install"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Needed in each round: the flag set by the round before would keep m3 from running again.
        make_host(c.language);
        run_to_end("m3");
        EXPECT_EQ(text("main/m3/btn"), c.word);
    }
    // The language is read when the run ends, not when it starts.
    make_host(platform::SystemLanguage::english);
    host->click("main/m2/btn");
    host->run(1.0);
    host->host().app().set_language(platform::SystemLanguage::spanish);
    // 1.0 s + 4.5 s = 5.5 s, past the end of the 5 s run, which began in English and was switched
    // a fifth of the way through.
    host->run(4.5);
    EXPECT_EQ(text("main/m2/btn"), "Instalar");
}

TEST_F(InstallProgress, APressAfterACompletedRunLoadsTheClassSceneAndLeavesTheBar)
{
    struct Case {
        const char* screen;
        int scene;
    };
    for (const Case& c : {Case{"f", 11}, Case{"m2", 16}, Case{"m3", 21}}) {
        SCOPED_TRACE(c.screen);
        make_host(platform::SystemLanguage::english);
        const std::string base = std::string("main/") + c.screen;
        run_to_end(c.screen);
        host->runtime().find_node(base + "/bar")->image()->set_fill(0.5f);

        host->click(base + "/btn");
        // Checked before a frame passes: the press has started no progress routine. The scene
        // itself changes only with the next frame.
        EXPECT_EQ(host->runtime().routine_count(), 0u);
        host->frames(1);
        EXPECT_EQ(host->runtime().scene_index(), c.scene) << host->log_text();
        EXPECT_TRUE(host->events().has("scene-loaded", std::to_string(c.scene))) << host->events().text();
    }
}

TEST_F(InstallProgress, EachClassKeepsItsOwnFlag)
{
    run_to_end("f");
    ASSERT_TRUE(LoadFile::A);
    EXPECT_FALSE(LoadFileMC_1::A);
    EXPECT_FALSE(LoadFileMC_2::A);
    EXPECT_FALSE(LoadFileMC_3::A);

    // The other buttons still run their own progress first.
    host->click("main/m2/btn");
    // 0.2 s is enough for about four of the hundred steps, so the percentage has moved while the
    // button still has its first label.
    host->run(0.2);
    EXPECT_EQ(host->runtime().scene_index(), 0);
    EXPECT_NE(text("main/m2/pct"), "0%");
    EXPECT_EQ(text("main/m2/btn"), "DOWNLOAD");
}

TEST_F(InstallProgress, LoadFileMC_1RunsTheBarAloneAndAPressAfterItDoesNothing)
{
    const Run run = run_to_end("m1");
    EXPECT_EQ(run.fills.size(), 100u);
    EXPECT_TRUE(run.labels.empty());
    EXPECT_EQ(text("main/m1/pct"), "0%");
    // This class writes its word in capitals, where the others show Install in English.
    EXPECT_EQ(text("main/m1/btn"), "INSTALL");
    EXPECT_TRUE(LoadFileMC_1::A);
    EXPECT_FALSE(LoadFile::A);

    const auto lines_before = host->lines().size();
    // 0.25 serves as a mark: a new run would overwrite it within the second that follows. The
    // mark, the scene index and the log together show that the press had no effect.
    host->runtime().find_node("main/m1/bar")->image()->set_fill(0.25f);
    host->click("main/m1/btn");
    host->run(1.0);
    EXPECT_EQ(host->runtime().scene_index(), 0);
    EXPECT_EQ(fill("main/m1/bar"), 0.25f);
    EXPECT_EQ(host->lines().size(), lines_before);
}

TEST_F(InstallProgress, APressDuringARunStartsASecondRunThatOverlapsTheFirst)
{
    host->click("main/m3/btn");
    host->run(2.0);
    host->click("main/m3/btn");
    // The flag is set when a run ends, not when it starts, so the second press still begins a run
    // of its own beside the first.
    EXPECT_EQ(host->runtime().routine_count(), 2u);
    host->run(3.1); // the first run ends
    EXPECT_EQ(text("main/m3/btn"), "Install");
    EXPECT_TRUE(LoadFileMC_3::A);
    // Both runs write the same word, so the label is changed in between to make the second write
    // visible. The second run began at 2.0 s and ends at 7.0 s; 2.0 + 3.1 + 2.1 = 7.2 s is just
    // past that.
    host->runtime().find_node("main/m3/btn")->label()->set_text("again");
    host->run(2.1); // the second run ends and sets the label once more
    EXPECT_EQ(text("main/m3/btn"), "Install");
    EXPECT_EQ(host->runtime().routine_count(), 0u);
}

TEST(PercentText, RoundsToTheNearestWholePercent)
{
    EXPECT_EQ(percent_text(0.0f), "0%");
    EXPECT_EQ(percent_text(49.4f), "49%");
    // A half goes up: 2.5 gives 3, where rounding halves to the even number would give 2.
    EXPECT_EQ(percent_text(2.5f), "3%");
    // Cutting off the fraction would give 99% here, and a run whose last fill stays just below 1
    // would not show 100%.
    EXPECT_EQ(percent_text(99.99993f), "100%");
}

} // namespace
