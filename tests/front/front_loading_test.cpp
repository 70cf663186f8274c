// The command starts without the window's libraries, without libcurl and its
// TLS stacks, and without libzip and its crypto and compression libraries:
// they are loaded when a verb first needs them. Read from the
// dynamic loader's own report of every library it loads.
#include "cli/app_runner.h"
#include "cli/screenshot.h"
#include "scripting/player.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kSource = ADDON_SOURCE_DIR;

struct LoadCase {
    const char* what;
    // The script of a `play`; none: `args` alone.
    const char* script;
    std::vector<std::string> args;
    bool front_loaded;
    // Only `check` opens archives.
    bool zip_loaded;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.what; }

// The libraries the run loaded, one "file=..." line of the loader each.
std::string loaded_libraries(const std::string& loader_report)
{
    std::istringstream lines(loader_report);
    std::string line, out;
    while (std::getline(lines, line))
        if (const auto at = line.find("file="); at != std::string::npos)
            out += line.substr(at) + "\n";
    return out;
}

class StartUp : public testing::TestWithParam<LoadCase> {};

TEST_P(StartUp, LoadsTheWindowsLibrariesOnlyWhenItDraws)
{
    const auto& c = GetParam();
    if (c.front_loaded && !cli::desktop_screenshots().available())
        GTEST_SKIP() << "this build has no desktop front";
    test::TempDir dir;
    std::vector<std::string> args = {"--assets", kSource + "/assets", "--scenes",  kSource + "/scenes",
                                     "--data",   dir / "data",        "--gallery", dir / "gallery"};
    if (c.script) {
        std::string text = c.script;
        for (std::string::size_type at; (at = text.find("@DIR@")) != std::string::npos;)
            text.replace(at, 5, dir.path().string());
        std::ofstream(dir / "run.play") << text;
        args.insert(args.end(), {"play", dir / "run.play"});
    }
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = test::run_app(args, dir / "out.txt", {"LD_DEBUG=files"});
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string loaded = loaded_libraries(run.out);

    EXPECT_EQ(loaded.find("addon-front.so") != std::string::npos, c.front_loaded) << loaded;
    EXPECT_EQ(loaded.find("libSDL2") != std::string::npos, c.front_loaded) << loaded;
    for (const char* never : {"libcurl", "libssl", "libgnutls"})
        EXPECT_EQ(loaded.find(never), std::string::npos) << never << " without a web transfer:\n" << loaded;
    for (const char* zip_library : {"libzip", "libbz2", "libcrypto"})
        EXPECT_EQ(loaded.find(zip_library) != std::string::npos, c.zip_loaded) << zip_library << ":\n" << loaded;
}

INSTANTIATE_TEST_SUITE_P(
    Command, StartUp,
    testing::Values(LoadCase{"--version", nullptr, {"--version"}, false, false},
                    LoadCase{"check", nullptr, {"check"}, false, true},
                    LoadCase{"a play of one frame", "frames 1\n", {}, false, false},
                    LoadCase{"a play with a screenshot", "frames 1\nscreenshot @DIR@/shot.png\n", {}, true, false}));

} // namespace
