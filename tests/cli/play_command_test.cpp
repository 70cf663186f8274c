// `addon-app play` as an outside tool drives it: exit statuses and messages,
// the JSON-lines trace and its names, an export checked byte for byte, and
// the tour that the bare command runs headless.
#include "cli/app_runner.h"
#include "cli/screenshot.h"
#include "scripting/player.h"
#include "support/app_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Assets and scenes are read from the source tree, not from a fixture, so changing a shipped
// title, node path or timer can fail the expectations below.
const std::string kSource = ADDON_SOURCE_DIR;

// Plays `script` on the shipped scenes from `scene`, in fresh folders under `dir`.
test::AppRun play(const test::TempDir& dir, const std::string& script, std::vector<std::string> extra = {},
                  const std::string& scene = "2")
{
    // The script lies in the run's own folder. Error messages begin with its path, which the
    // status test looks up again as `dir / "s.play"`.
    test::write_file(dir / "s.play", script);
    std::vector<std::string> args{"--assets",   kSource + "/assets",
                                  "--scenes",   kSource + "/scenes",
                                  "--data",     dir / "data",
                                  "--gallery",  dir / "gallery",
                                  "--language", "en",
                                  "--scene",    scene,
                                  "--trace",    dir / "trace.jsonl"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("play");
    args.push_back(dir / "s.play");
    return test::run_app(args, dir / "out.txt");
}

std::vector<nlohmann::json> trace(const test::TempDir& dir)
{
    // A missing trace file gives an empty list, not an error, so a caller has to check for content
    // itself. A line that is no complete JSON value makes `parse` throw, which fails the test that
    // called.
    std::vector<nlohmann::json> lines;
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// The whole output line holding `text`; empty when none does.
std::string line_with(const std::string& out, const std::string& text)
{
    // The empty result matters to the caller: a prefix test on it fails, so a message that was
    // never printed cannot count as a well-formed error line.
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos)
            return line;
    return {};
}

// One script and how its run must end. `message` is looked up as a substring because the app's own
// log shares the captured output.
struct Outcome {
    const char* what;
    std::string script;
    int status;
    std::string message; // part of the output
};

// Status 0 means every command passed, 1 that an expectation was not met, and 2 that the script
// could not be read as commands or a command could not be carried out. A click on a covered,
// hidden or absent node is therefore a 2, not a 1.
TEST(PlayCommand, ExitStatusTellsPassedFailedExpectationAndScriptError)
{
    const std::string s = "s.play";
    // The number between colons is the script line, counted from 1. In the interstitial case the
    // two string literals join into five lines: the wait, closing the prompt, opening the skins,
    // choosing one, and the click on back, hence ":5:". The passing case reports 3 commands
    // because expectations count like any other command.
    const std::vector<Outcome> cases = {
        {"a passing run", "wait 0.5\nexpect scene 2\nexpect shown main/s1\n", 0, "passed (3 commands"},
        {"a failed expectation", "frames 1\nexpect scene 5\nframes 1\n", 1, ":2: expect scene 5: the scene is 2"},
        {"a text that differs", "frames 1\nexpect text main/s1/title \"Add-ons\"\n", 1,
         ":2: expect text main/s1/title \"Add-ons\": the text is \"Add-ons & Skins\""},
        {"a node that is not there", "expect shown main/s11\n", 1,
         ":1: expect shown main/s11: there is no node at main/s11"},
        {"a missing file", "expect file data/nothing.mcpack\n", 1, "there is no file"},
        {"a log line never written", "expect log \"no such line\"\n", 1, "no log line has exactly this text"},
        {"a host event with another value", "frames 1\nexpect host scene-loaded \"7\"\n", 1,
         "the scene-loaded events were \"2\""},
        {"an unknown command, before anything runs", "wait 1\nwobble\n", 2, ":2: unknown command: wobble"},
        {"a bad argument", "wait 1\nframes many\n", 2, ":2: frames needs a number of frames"},
        {"a click on a missing node", "frames 1\nclick main/s2/nothing\n", 2,
         ":2: click main/s2/nothing: no node at main/s2/nothing"},
        {"a click on a hidden button", "frames 1\nclick main/s2/skins\n", 2,
         ":2: click main/s2/skins: main/s2/skins is not shown"},
        {"a click on something that is no button", "click main/s1/title\n", 2,
         ":1: click main/s1/title: main/s1/title is not a button"},
        {"a click on a button the rating prompt covers", "wait 15.1\nclick main/s2/cards/mod2\n", 2,
         ":2: click main/s2/cards/mod2: main/rate/panel covers it at (540, 770)"},
        {"a click under the interstitial",
         "wait 15.1\nclick main/rate/panel/x\nclick main/s2/skins\n"
         "click main/s4/tiles/skin1\nclick main/s4/back\n",
         2, ":5: click main/s4/back: the interstitial covers it at (150, 252)"},
        {"acting on an ad that is not showing", "ad finish\n", 2, ":1: ad finish: no full-screen ad is showing"},
        {"a drag nothing takes", "drag main/s1/title 10\n", 2, ":1: drag main/s1/title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case keeps data, gallery and trace files of one run from
        // satisfying the expectations of the next.
        test::TempDir dir;
        auto run = play(dir, c.script);
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        if (c.status != 0) {
            EXPECT_NE(run.out.find(dir / s), std::string::npos) << "the message names the script file\n" << run.out;
            // `rfind(prefix, 0)` can match at index 0 alone, so comparing with 0 is a starts-with
            // test. It is applied to the one line holding the message, since log lines may come
            // before it.
            EXPECT_EQ(line_with(run.out, c.message).rfind("addon-app: ", 0), 0u)
                << "the command's own error line stands out from the app's log\n"
                << run.out;
        }
    }
}

// These runs call the app directly instead of through `play`, whose own flags would mix with the
// ones under test. Each must stop with a single line of output: the prefix stands at the very
// start and there is exactly one newline, so no log line may come before or after the error.
TEST(PlayCommand, SettingsAndArgumentErrorsStopWithStatusTwo)
{
    // The test writes no x.play. In the rows with a bad flag the one line must still be about the
    // flag, so settings have to be refused before the script is opened.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--ads", "sometimes", "play", "x.play"}, "--ads sometimes"},
        {{"--dt", "0", "play", "x.play"}, "--dt 0"},
        {{"--frobnicate", "play", "x.play"}, "unknown option --frobnicate"},
        {{"play"}, "needs exactly one script"},
        {{"play", "/nonexistent/x.play"}, "cannot read the script /nonexistent/x.play: No such file or directory"},
        // A folder opens like a file; it must not pass as an empty script.
        {{"play", kSource + "/tests/e2e"}, "cannot read the script " + kSource + "/tests/e2e: Is a directory"},
        {{"dance"}, "unknown verb dance"},
        {{"check", "now"}, "check takes no arguments"},
        {{"tour", "now"}, "tour takes no arguments"},
        {{"tour", "--scene", "2"}, "the tour always starts at scene 0: --scene 2 is for play and the window"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(message);
        test::TempDir dir;
        auto run = test::run_app(args, dir / "out.txt");
        EXPECT_EQ(run.status, 2) << run.out;
        EXPECT_EQ(run.out.rfind("addon-app: ", 0), 0u) << run.out;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << "one line\n" << run.out;
        EXPECT_NE(run.out.find(message), std::string::npos) << run.out;
    }
}

// A script of 4 GiB (a sparse file, no disk) read under an address space of
// 256 MiB runs the program out of memory: nothing below the command catches
// that, and it is the program's own fault, not a usage error.
TEST(PlayCommand, AnExceptionNothingCaughtIsAnInternalErrorOnOneLine)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves terabytes of address space up front";
#endif
    test::TempDir dir;
    const std::string script = dir / "huge.play";
    {
        // The braces make a temporary that creates the empty file and closes it at the semicolon,
        // giving `resize_file` something to extend. With round brackets this would declare a
        // variable named `script` instead.
        std::ofstream{script};
    }
    // 4 << 30 is 4294967296, one more than 32 bits hold, so the shift is done in `uintmax_t`.
    std::filesystem::resize_file(script, std::uintmax_t{4} << 30);
    test::AppProcess app({"play", script}, dir / "out.txt", std::nullopt, {}, [] {
        // The first value is the soft limit, the second the hard one. Both are 256 << 20 =
        // 268435456 bytes, a sixteenth of the script's size. An unprivileged process cannot raise
        // a lowered hard limit again, so this belongs in the callback for the started process and
        // not in the test's own code.
        const rlimit limit{rlim_t{256} << 20, rlim_t{256} << 20};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    ASSERT_TRUE(app.started());
    // The wait is bounded so that a command which keeps reading fails the test instead of hanging
    // the suite. The output and status are looked at after the process has ended.
    ASSERT_TRUE(app.wait(std::chrono::seconds(60))) << "still reading after a minute";
    const std::string out = test::read_file(dir / "out.txt");
    // Status 4 is apart from the 0, 1 and 2 of ordinary runs, so a calling tool can tell a crash
    // of the program from a mistake in the script.
    EXPECT_EQ(app.status(), 4) << out;
    EXPECT_EQ(out.rfind("addon-app: internal error: ", 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "one line\n" << out;
}

// Both kinds of build are checked: with the desktop front the picture must exist, and without it
// the command must be refused at its own line with status 2.
TEST(PlayCommand, AScreenshotIsAPngWithTheFrontAndAScriptErrorWithout)
{
    test::TempDir dir;
    // The name holds a space and is not quoted: `screenshot` takes the rest of the line as its
    // file name.
    auto run = play(dir, "frames 1\nscreenshot " + (dir / "shot one.png") + "\n");
    if (cli::desktop_screenshots().available()) {
        EXPECT_EQ(run.status, 0) << run.out;
        // These are the eight signature bytes that open any PNG file. The `\x89` escape ends
        // before the P because P is no hexadecimal digit, and no byte is NUL, so the literal is
        // compared whole.
        EXPECT_EQ(test::read_file(dir / "shot one.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    } else {
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.out.find(":2: screenshots need the desktop front"), std::string::npos) << run.out;
    }
}

// Outside tools read these lines, so kinds, keys, type names and node paths are a fixed interface
// here. Renaming one in the app means changing it in this test as well.
TEST(PlayCommand, TheTraceHasLogHostAndNodeLinesUnderTheirStableNames)
{
    test::TempDir dir;
    // By 15.1 seconds the rating prompt is up and covers mod2, but mod1 stays clear and can be
    // clicked without closing it. The frame after the click lets the scene change settle before
    // `dump` writes the node lines.
    auto run = play(dir, "wait 15.1\nclick main/s2/cards/mod1\nframes 1\ndump\n");
    ASSERT_EQ(run.status, 0) << run.out;
    auto lines = trace(dir);
    ASSERT_FALSE(lines.empty());
    // Keyed by path, so a path written twice keeps its last line. Looking up an absent path with
    // `[]` inserts a null value, which then fails the comparison instead of crashing.
    std::map<std::string, nlohmann::json> nodes;
    bool saw_log = false, saw_host = false;
    for (const auto& l : lines) {
        ASSERT_TRUE(l.contains("t") && l["t"].is_number()) << l;
        ASSERT_TRUE(l.contains("kind")) << l;
        const auto kind = l["kind"].get<std::string>();
        if (kind == "log") {
            saw_log = true;
            EXPECT_TRUE(l["level"] == "message" || l["level"] == "warning" || l["level"] == "error") << l;
            EXPECT_TRUE(l["text"].is_string());
        } else if (kind == "host") {
            saw_host = true;
            EXPECT_TRUE(l["event"].is_string() && l["value"].is_string()) << l;
        } else if (kind == "node") {
            nodes[l["path"].get<std::string>()] = l;
        } else {
            // A kind other than log, host or node fails the test, so a new sort of trace line has
            // to be given its own branch here.
            ADD_FAILURE() << "unexpected kind " << kind;
        }
    }
    EXPECT_TRUE(saw_log);
    EXPECT_TRUE(saw_host);
    // The search accepts any position, since other lines may surround the event; what is fixed is
    // the pairing of event and value within one line.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const nlohmann::json& l) {
        return l["kind"] == "host" && l["event"] == "scene-loaded" && l["value"] == "2";
    }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const nlohmann::json& l) {
        return l["kind"] == "log" && l["text"] == "SDK initialized" && l["level"] == "message";
    }));

    // These two are asserted first because the checks below read into them.
    ASSERT_TRUE(nodes.count("main"));
    ASSERT_TRUE(nodes.count("main/s2/cards/mod1"));
    EXPECT_EQ(nodes["main/s3"]["shown"], true);
    EXPECT_EQ(nodes["main/s2"]["shown"], false);
    // The array comparison fixes number and order too: the card first tells which add-on was
    // selected, then the controller switches to main/s3.
    EXPECT_EQ(nodes["main/s2/cards/mod1"]["calls"],
              nlohmann::json::array(
                  {"main:Tarnowick::Ads::SelectMod.mod1()", "main:Tarnowick::Ads::Controller.LoadScene(main/s3)"}));
    EXPECT_EQ(nodes["main/s5/guide1"]["calls"], nlohmann::json::array({"main:load_notad.LoadScene(10)"}));
    EXPECT_EQ(nodes["main/s2/cards/mod2/title"]["text"], " Dynamic Lighting");
    // Painted by the theme when the scene started.
    EXPECT_EQ(nodes["main/s2/skins"]["color"], "#163BAEFF");
    // Only the type is checked, not how full the bar is at this moment.
    EXPECT_TRUE(nodes["main/s1/bar/fill"]["fill"].is_number());

    // The components form a list, so each is found by its type name and not by its place. The
    // assertions on `end()` must come before the iterators are used.
    const auto& components = nodes["main"]["components"];
    auto controller = std::find_if(components.begin(), components.end(),
                                   [](const nlohmann::json& c) { return c["type"] == "Tarnowick::Ads::Controller"; });
    ASSERT_NE(controller, components.end());
    // A field that refers to a node is written as that node's path, so a tool can look it up among
    // the node lines.
    EXPECT_EQ((*controller)["fields"]["s10"], "main/s10");
    EXPECT_EQ((*controller)["fields"]["_ISController"], "main");
    auto theme = std::find_if(components.begin(), components.end(),
                              [](const nlohmann::json& c) { return c["type"] == "SetGameName"; });
    ASSERT_NE(theme, components.end());
    EXPECT_TRUE((*theme)["fields"]["buttons"].is_array());
}

TEST(PlayCommand, AnInstalledAddonIsAByteForByteCopyHandedToTheGameFromTheDataFolder)
{
    // The script goes from the card to the install button, through the ad, and on to opening the
    // file. The two frames before `ad finish` let the ad come up, since that command ends a run
    // with status 2 when no ad is showing.
    test::TempDir dir;
    // The rating prompt comes up with the catalogue and is closed first.
    const std::string script =
        "wait 15.1\nclick main/rate/panel/x\n"
        "click main/s2/cards/mod2\nframes 1\n"
        "click main/s3/install\nclick main/s10/watch\nframes 2\nad finish\nframes 2\n"
        "wait 5.2\nclick main/s7/button\nclick main/s8/open\nframes 3\n";
    auto run = play(dir, script);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string name = "2_Dynamic Lighting RTX.mcaddon";
    const auto copy = test::read_file(dir / ("data/" + name));
    const auto original = test::read_file(kSource + "/assets/" + name);
    // Without this check an empty original and an empty copy would compare equal and the test
    // would prove nothing.
    ASSERT_FALSE(original.empty());
    // Compared as a plain bool so that a failure prints the two sizes and not the binary contents.
    EXPECT_TRUE(copy == original) << "the copy differs from the asset (" << copy.size() << " / " << original.size()
                                  << " bytes)";

    // Every open request is collected, so opening the file twice, or opening the asset instead of
    // the copy, fails as surely as not opening it.
    std::vector<std::string> opened;
    for (const auto& l : trace(dir))
        if (l["kind"] == "host" && l["event"] == "open-content")
            opened.push_back(l["value"]);
    EXPECT_EQ(opened, std::vector<std::string>{dir / ("data/" + name)});
}

TEST(PlayCommand, TheBareCommandTourReachesTheMainScreenAndSaysWhereItsFilesWent)
{
    test::TempDir dir;
    // No verb is given, which makes the app run its tour. The dummy driver of SDL needs no
    // display, so this works on a machine without a screen.
    auto run = test::run_app({"--assets", kSource + "/assets", "--scenes", kSource + "/scenes", "--language", "en",
                              "--data", dir / "data", "--gallery", dir / "gallery"},
                             dir / "out.txt", {"SDL_VIDEODRIVER=dummy"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("scene-loaded 2"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("tour.play: passed"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(dir / "data"), std::string::npos) << run.out;
    // The tour must leave real results behind: an installed add-on equal to its asset and, below,
    // a picture in a gallery album whose name holds a space.
    EXPECT_EQ(test::read_file(dir / "data/1_Realistic_Torch.mcaddon"),
              test::read_file(kSource + "/assets/1_Realistic_Torch.mcaddon"));
    EXPECT_FALSE(test::read_file(dir / "gallery/Skins Minecraft/ddd (3).png").empty());
}

// A screenshot's file may be written while the run goes on: one that cannot
// be written still ends the run at its own line, before any later end.
struct UnwritableShot {
    // Read by `PrintTo` to describe the case in test output; it plays no part in the run.
    const char* name;
    // @OK@ a writable file, @BAD@ one in a folder that does not exist.
    const char* script;
    // Line of the `@BAD@` screenshot, counted from 1, which the error must name even when later
    // commands have already run.
    int line;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `UnwritableShot`. Without it a failing case would be printed as raw bytes.
void PrintTo(const UnwritableShot& c, std::ostream* os) { *os << c.name; }

class PlayScreenshotWrite : public testing::TestWithParam<UnwritableShot> {};

TEST_P(PlayScreenshotWrite, FailsAtTheScreenshotsOwnLine)
{
    if (!cli::desktop_screenshots().available())
        GTEST_SKIP() << "this build draws no screenshots";
    const auto& c = GetParam();
    test::TempDir dir;
    const std::string ok = dir / "ok.png";
    const std::string bad = dir / "no such folder/bad.png";
    std::string text = c.script;
    // Each search starts again from the front of the text, so the loop ends only because neither
    // path contains its own placeholder.
    for (const auto& [field, value] : {std::pair<std::string, std::string>{"@OK@", ok}, {"@BAD@", bad}})
        for (std::string::size_type at; (at = text.find(field)) != std::string::npos;)
            text.replace(at, field.size(), value);
    auto run = play(dir, text);
    EXPECT_EQ(run.status, 2) << run.out;
    // The text stops after the last colon and space: a reason must follow, but its wording is left
    // open.
    const std::string line = ":" + std::to_string(c.line) + ": screenshot " + bad + ": cannot write " + bad + ": ";
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
    // A late write error must also keep the summary away; a run may not report success first and
    // fail afterwards.
    EXPECT_EQ(run.out.find(": passed ("), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayScreenshotWrite,
    testing::Values(UnwritableShot{"the last command", "frames 1\nscreenshot @BAD@\n", 2},
                    UnwritableShot{"frames after it", "frames 1\nscreenshot @BAD@\nframes 30\n", 2},
                    UnwritableShot{"a screenshot after it", "screenshot @BAD@\nframes 2\nscreenshot @OK@\n", 1},
                    UnwritableShot{"after a written one", "screenshot @OK@\nframes 1\nscreenshot @BAD@\nframes 3\n", 3},
                    UnwritableShot{"a failed expectation after it", "screenshot @BAD@\nframes 1\nexpect scene 99\n",
                                   1}));

} // namespace
