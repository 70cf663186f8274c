// The command as someone trying it meets it first: folders that cannot serve
// a run, the tour in every language, ad profile and frame step, a display
// that cannot be opened, and the exit statuses these end with.
#include "cli/app_runner.h"
#include "cli/screenshot.h"
#include "scripting/player.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using test::lines_of;

// ADDON_SOURCE_DIR is a macro the build has to define as a string; the shipped assets and scenes
// are read from below it. Tests that need to damage a file work on a copy in a temporary folder
// instead.
const std::string kSource = ADDON_SOURCE_DIR;

// Gives the first line that contains the text, or an empty string when none does. Callers test the
// result with rfind(prefix, 0) == 0, which an empty string fails, so a missing line and a line
// with the wrong beginning are both caught by one check.
std::string line_with(const std::string& out, const std::string& text)
{
    for (const auto& line : lines_of(out))
        if (line.find(text) != std::string::npos)
            return line;
    return {};
}

// The folders the tour made for itself under TMPDIR.
std::vector<fs::path> tour_folders(const std::string& tmp)
{
    std::vector<fs::path> found;
    // The iterator throws when `tmp` does not exist, so each test creates that folder before the
    // run.
    for (const auto& entry : fs::directory_iterator(tmp))
        if (entry.path().filename().string().rfind("addon-app-tour-", 0) == 0)
            found.push_back(entry.path());
    return found;
}

// A headless environment whatever the machine running the tests has: no
// display to open, the system language from LANG alone, temporary folders
// under `tmp`.
std::vector<std::string> headless_env(const std::string& tmp, const std::string& lang = "en_US.UTF-8")
{
    // LC_ALL outranks LC_MESSAGES, which outranks LANG, and an empty value counts as unset.
    // Emptying the first two keeps the machine's own locale from overriding the language a test
    // asks for.
    return {"SDL_VIDEODRIVER=dummy", "LANG=" + lang, "LC_ALL=", "LC_MESSAGES=", "TMPDIR=" + tmp};
}

// How the app is called: with a script to play, with the word tour or check, or with flags alone.
enum class Verb { play, tour, bare, check };

// For tour and check the name is also the word put on the command line, so changing it changes
// what is run. The text for bare only labels a failure and is never passed.
std::string verb_name(Verb verb)
{
    switch (verb) {
    case Verb::play: return "play";
    case Verb::tour: return "tour";
    case Verb::bare: return "the bare command";
    case Verb::check: return "check";
    }
    return {};
}

struct Unusable {
    const char* what;
    // These come after the sound flags, so the same flag is given twice and the case counts on the
    // later one winning.
    std::vector<std::string> flags; // on top of sound folders
    std::string reason;
    // The calls that must report this folder; each is a run of its own.
    std::vector<Verb> verbs;
};

TEST(FirstRun, AFolderThatCannotServeARunStopsItWithOneLineBeforeAnythingIsMade)
{
    test::TempDir dir;
    fs::create_directories(dir.path() / "no-list");
    test::write_file(dir / "a-file", "not a folder");
    const std::vector<Verb> all = {Verb::play, Verb::tour, Verb::bare, Verb::check};
    // Each reason is compared with the app's wording, so a changed message has to be changed here
    // too. The data folder in the last row lies below a regular file, so making it fails with "Not
    // a directory" whatever permissions the user running the tests has.
    const std::vector<Unusable> cases = {
        {"a scene folder that does not exist",
         {"--scenes", "/nonexistent"},
         "the scene folder /nonexistent cannot be used: it does not exist",
         all},
        {"a scene folder without its scene list",
         {"--scenes", dir / "no-list"},
         "the scene folder " + (dir / "no-list") + " cannot be used: it holds no scenes.json",
         all},
        {"a scene folder that is a file",
         {"--scenes", dir / "a-file"},
         "the scene folder " + (dir / "a-file") + " cannot be used: it is not a folder",
         all},
        {"an asset folder that does not exist",
         {"--assets", "/nonexistent"},
         "the asset folder /nonexistent cannot be used: it does not exist",
         all},
        {"an asset folder that is a file",
         {"--assets", dir / "a-file"},
         "the asset folder " + (dir / "a-file") + " cannot be used: it is not a folder",
         all},
        {"a data folder that cannot be made",
         {"--data", dir / "a-file/data"},
         "cannot make the data folder " + (dir / "a-file/data") + ": Not a directory",
         {Verb::play}},
    };
    // A sound script, so that the folder is the only thing wrong when play is run.
    test::write_file(dir / "s.play", "frames 1\n");
    for (const auto& c : cases) {
        for (Verb verb : c.verbs) {
            SCOPED_TRACE(std::string(c.what) + ", " + verb_name(verb));
            // Made afresh for each run and removed at its end, so anything found in it was left by
            // this run and not by an earlier one.
            const std::string tmp = dir / "tmp";
            fs::create_directories(tmp);
            std::vector<std::string> args{"--assets", kSource + "/assets", "--scenes",  kSource + "/scenes",
                                          "--data",   dir / "data",        "--gallery", dir / "gallery",
                                          "--trace",  dir / "trace.jsonl"};
            // With {"--scenes", "/nonexistent"} the arguments hold --scenes twice, first the
            // shipped folder and then the missing one.
            args.insert(args.end(), c.flags.begin(), c.flags.end());
            if (verb == Verb::play)
                args.insert(args.end(), {"play", dir / "s.play"});
            else if (verb != Verb::bare)
                args.push_back(verb_name(verb));
            auto run = test::run_app(args, dir / "out.txt", headless_env(tmp));

            if (verb == Verb::check) {
                // check reports it as the failed check of that folder.
                EXPECT_EQ(run.status, 1) << run.out;
                // One line has to hold both the mark FAULT at its start and the reason. If the
                // reason is missing, line_with gives an empty string and the comparison fails.
                EXPECT_EQ(line_with(run.out, c.reason).rfind("FAULT", 0), 0u) << run.out;
            } else {
                EXPECT_EQ(run.status, 3) << run.out;
                // The whole output is compared, so a second line or a partly started run fails
                // here as well.
                EXPECT_EQ(run.out, "addon-app: " + c.reason + "\n");
            }
            EXPECT_FALSE(fs::exists(dir / "data")) << "the data folder was made";
            EXPECT_FALSE(fs::exists(dir / "gallery")) << "the gallery was made";
            EXPECT_FALSE(fs::exists(dir / "trace.jsonl")) << "the trace was started";
            // The message after << is evaluated only when the check fails, that is when the list
            // has an entry, so front() is not called on an empty one.
            EXPECT_TRUE(test::list_dir(tmp).empty()) << "a temporary folder was left: " << test::list_dir(tmp).front();
            fs::remove_all(tmp);
        }
    }
}

struct LateStart {
    const char* what;
    // Called after the copy is made, with its scenes folder, so the shipped files stay untouched.
    std::function<void(const fs::path& scenes)> apply; // to a copy of the shipped scenes
    std::string scene;                                 // --scene
    int status;
    // Part of the expected line, not all of it: the rest may hold a temporary path or a parser's
    // message.
    std::string line;
};

// Past the folder check, the scene list and the first scene can still keep the
// app from starting; a first scene the list lacks is the setting's fault.
TEST(FirstRun, AScenesFolderThatFailsOnceReadStopsWithCouldNotStart)
{
    // Status 2 goes with the wrong --scene value, status 3 with folder contents that cannot be
    // used. The third list is valid JSON with no entries, while the fourth breaks off in the
    // middle, so the two reach different messages.
    const std::vector<LateStart> cases = {
        {"a first scene the list lacks", [](const fs::path&) {}, "99", 2,
         "addon-app: --scene 99: the scene list names no such scene"},
        {"a first scene file that is broken",
         [](const fs::path& scenes) { test::write_file((scenes / "main.json").string(), "{"); }, "2", 3,
         "addon-app: the first scene, 2 ("},
        {"a scene list that names none",
         [](const fs::path& scenes) { test::write_file((scenes / "scenes.json").string(), R"({"scenes": {}})"); }, "0",
         3, "its scenes.json names no scene"},
        {"a scene list that is no JSON",
         [](const fs::path& scenes) { test::write_file((scenes / "scenes.json").string(), R"({"scenes": )"); }, "0", 3,
         "cannot be used: the scene list "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, because apply damages the copy and the damage must not reach
        // the next one.
        test::TempDir dir;
        test::copy_shipped(dir);
        c.apply(dir.path() / "scenes");
        test::write_file(dir / "s.play", "frames 1\n");
        auto run = test::run_app({"--assets", dir / "assets", "--scenes", dir / "scenes", "--data", dir / "data",
                                  "--scene", c.scene, "play", dir / "s.play"},
                                 dir / "out.txt");
        EXPECT_EQ(run.status, c.status) << run.out;
        // The expected text may stand anywhere in the line, but the line itself has to begin with
        // the app's name.
        EXPECT_EQ(line_with(run.out, c.line).rfind("addon-app: ", 0), 0u) << run.out;
        // The script is sound and would pass if it were played, so the word showing up would mean
        // that the run went on past the failure.
        EXPECT_EQ(run.out.find("passed"), std::string::npos) << run.out;
    }
}

struct TourCase {
    const char* lang;  // LANG
    const char* ads;   // --ads
    const char* dt;    // --dt
    const char* shown; // the language code the tour names first
    const char* then;  // and the one its last stop switches to
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TourCase. It makes a failed row show its settings.
void PrintTo(const TourCase& c, std::ostream* os)
{
    *os << "LANG=" << c.lang << " --ads " << c.ads << " --dt " << c.dt;
}

class TheTour : public testing::TestWithParam<TourCase> {};

// Every language the app speaks, every ad profile and several frame steps;
// the tour pins the profile and the step for its own run, so one row each is
// enough to show that none of them breaks it.
TEST_P(TheTour, PassesAndSaysWhatItPinned)
{
    const auto& c = GetParam();
    test::TempDir dir;
    const std::string tmp = dir / "tmp";
    fs::create_directories(tmp);
    // No verb is given: with no display to open, the bare command has to turn to the tour by
    // itself.
    auto run =
        test::run_app({"--assets", kSource + "/assets", "--scenes", kSource + "/scenes", "--ads", c.ads, "--dt", c.dt},
                      dir / "out.txt", headless_env(tmp, c.lang));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("tour.play: passed"), std::string::npos) << run.out;
    // The row's own --ads and --dt must not show up here. For the es row, given nofill and 0.5,
    // the line has to say "(language es, then ru); it runs with --ads default --dt 1/60, whatever
    // was given."
    EXPECT_NE(line_with(run.out, "The headless tour:")
                  .find("(language " + std::string(c.shown) + ", then " + c.then +
                        "); it runs with --ads default --dt 1/60, whatever was given."),
              std::string::npos)
        << run.out;

    const auto folders = tour_folders(tmp);
    // The folder has to outlive a passing run, and there must be exactly one; the checks below
    // look inside it, so the test stops here otherwise.
    ASSERT_EQ(folders.size(), 1u);
    const fs::path& folder = folders.front();
    EXPECT_EQ(test::read_file((folder / "data/1_Realistic_Torch.mcaddon").string()),
              test::read_file(kSource + "/assets/1_Realistic_Torch.mcaddon"));
    EXPECT_FALSE(test::read_file((folder / "gallery/Skins Minecraft/ddd (3).png").string()).empty());
    // Asked in the test's own process. Where screenshots cannot be taken the tour still has to
    // pass, and only this check is left out.
    if (cli::desktop_screenshots().available()) {
        // The last picture is named after the language switched to: 14-english.png for the ru row,
        // 14-russian.png for the others. The std::string around "en" makes this compare text and
        // not pointers.
        const std::string last = std::string("14-") + (c.then == std::string("en") ? "english" : "russian") + ".png";
        EXPECT_TRUE(fs::is_regular_file(folder / "screenshots" / last)) << last << "\n" << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(FirstRun, TheTour,
                         testing::Values(TourCase{"ru_RU.UTF-8", "default", "1/60", "ru", "en"},
                                         TourCase{"es_ES.UTF-8", "nofill", "0.5", "es", "ru"},
                                         TourCase{"pt_BR.UTF-8", "showfail", "1/30", "pt", "ru"},
                                         TourCase{"ar_EG.UTF-8", "early-close", "0.1", "ar", "ru"},
                                         TourCase{"en_GB.UTF-8", "instant", "0.02", "en", "ru"},
                                         TourCase{"de_DE.UTF-8", "startup=0.5,fill=no", "1/60", "de", "ru"}),
                         [](const testing::TestParamInfo<TourCase>& row) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, and they must differ from row to row.
                             // "de_startup=0.5,fill=no" becomes "de_startup_0_5_fill_no".
                             std::string name = std::string(row.param.shown) + "_" + row.param.ads;
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can hold.
                             auto odd = [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); };
                             std::replace_if(name.begin(), name.end(), odd, '_');
                             return name;
                         });

TEST(FirstRun, AFailingTourNamesTheStepInWordsAndWhereItsFilesAre)
{
    test::TempDir dir;
    test::copy_shipped(dir);
    // Taken from the copy only. The tour can start without this picture but has no skin to save,
    // so it fails midway and not at the start.
    fs::remove(dir.path() / "assets/ddd (3).png");
    const std::string tmp = dir / "tmp";
    fs::create_directories(tmp);
    auto run = test::run_app({"--assets", dir / "assets", "--scenes", dir / "scenes", "tour"}, dir / "out.txt",
                             headless_env(tmp));
    EXPECT_EQ(run.status, 1) << run.out;
    const auto folders = tour_folders(tmp);
    ASSERT_EQ(folders.size(), 1u);
    const std::string folder = folders.front().string();
    const std::string script = folder + "/tour.play";

    const std::string failed = line_with(run.out, "the tour failed");
    // The step number, the total and the wording belong to the tour's script, so adding, removing
    // or moving a step means changing them here.
    EXPECT_EQ(failed.rfind("addon-app: the tour failed at step 14 of 22, saving the skin to the gallery (line ", 0), 0u)
        << run.out;
    EXPECT_NE(failed.find(" of " + script + "); its files are in " + folder), std::string::npos) << run.out;
    // The line it names is in a file one can open, and is the one that failed.
    const auto at = failed.find("(line ");
    ASSERT_NE(at, std::string::npos);
    const int line = std::stoi(failed.substr(at + 6));
    const auto script_lines = lines_of(test::read_file(script));
    // Keeps the index below inside the list; the test stops here if the script is shorter than the
    // line named.
    ASSERT_GE(static_cast<int>(script_lines.size()), line) << script;
    EXPECT_EQ(script_lines[static_cast<std::size_t>(line - 1)], "expect file gallery/Skins Minecraft/ddd (3).png");
    // The script's own report of the failure has to be in the output too, with the same file and
    // line as the summary.
    EXPECT_NE(run.out.find(script + ":" + std::to_string(line) + ": expect file"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("gallery (saved skins):           " + folder + "/gallery"), std::string::npos) << run.out;
}

struct DisplayCase {
    const char* what;
    std::vector<std::string> env;
    // Only the beginning of the line, since the reason that follows the display number is not
    // fixed.
    std::string first_line;
};

TEST(FirstRun, ADisplayThatCannotBeOpenedMeansTheTourNotAnInvisibleWindow)
{
    // The test needs an X display number nobody serves.
    if (fs::exists("/tmp/.X11-unix/X99"))
        GTEST_SKIP() << "an X server listens on :99 here";
    // WAYLAND_DISPLAY is emptied so that a Wayland session on the machine does not offer a display
    // after all. In the last row the same dead X display is set, yet the line must not mention it,
    // because the driver asked for does not use it.
    const std::vector<DisplayCase> cases = {
        {"an X display nobody serves",
         {"DISPLAY=:99", "SDL_VIDEODRIVER=", "WAYLAND_DISPLAY="},
         "No window here (the X display :99 cannot be opened: "},
        {"the X driver asked for, on a display nobody serves",
         {"DISPLAY=:99", "SDL_VIDEODRIVER=x11", "WAYLAND_DISPLAY="},
         "No window here (the X display :99 cannot be opened: "},
        {"a driver that shows nothing asked for",
         {"DISPLAY=:99", "SDL_VIDEODRIVER=offscreen", "WAYLAND_DISPLAY="},
         "No window here: running the headless tour."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        auto env = c.env;
        // headless_env is not used, since its dummy driver would replace the one under test.
        // LSAN_OPTIONS matters only in a build with LeakSanitizer: it names the file of
        // suppressions and keeps their summary out of the output. ADDON_TEST_DIR must be a string
        // literal to join with its neighbours.
        env.insert(env.end(), {"LANG=en_US.UTF-8", "LC_ALL=", "LC_MESSAGES=",
                               "LSAN_OPTIONS=print_suppressions=0:suppressions=" ADDON_TEST_DIR
                               "/cli/lsan_system_libraries.supp"});
        // The time limit is what reveals the fault looked for: an app that believes it has a
        // window would run on instead of ending.
        auto run = test::run_app({"--assets", kSource + "/assets", "--scenes", kSource + "/scenes", "--data",
                                  dir / "data", "--gallery", dir / "gallery"},
                                 dir / "out.txt", env, std::chrono::seconds(60));
        ASSERT_FALSE(run.timed_out) << "it ran on, as if it had a window\n" << run.out;
        EXPECT_EQ(run.status, 0) << run.out;
        const auto lines = lines_of(run.out);
        ASSERT_FALSE(lines.empty());
        // The first line has to give the reason and, by the next check, announce the tour, so that
        // a person learns at once why no window appears.
        EXPECT_EQ(lines.front().rfind(c.first_line, 0), 0u) << run.out;
        EXPECT_NE(lines.front().find("running the headless tour."), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("tour.play: passed"), std::string::npos) << run.out;
    }
}

} // namespace
