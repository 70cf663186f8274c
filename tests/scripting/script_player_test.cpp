// A player that hands control back while a fetch is under way (the page's
// way) must end where one that blocks ends: the same log lines and host
// events at the same app times, and hand back only when there is a fetch to
// wait for.
#include "cli/app_runner.h"
#include "scripting/player.h"
#include "scripting/script.h"
#include "support/app_statics.h"
#include "support/http_server.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct RunRecord {
    std::vector<std::string> lines;
    std::string output;
    int handed_back = 0;
};

// The sample screen, whose tap fetches its picture from a server slow enough
// that the fetch is still under way at the next frame.
RunRecord play_sample_screen(scripting::FetchWait fetch_wait)
{
    test::HttpServer server;
    server.server().Get("/samples/slow.gif", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        res.set_content("GIF89a", "image/gif");
    });
    AppStatics statics;
    TestHostOptions options;
    options.scenes_dir = std::string(ADDON_SOURCE_DIR) + "/scenes";
    options.download_url = server.url("") + "/samples/slow.gif";
    TestHost t{options};
    EXPECT_TRUE(t.host().runtime().load_scene(30));
    auto script = scripting::parse_script("frames 3\ntap\nframes 3\nexpect host file-written\n", "t.play");
    EXPECT_TRUE(script) << (script ? "" : script.error());
    std::ostringstream out;
    scripting::ScriptPlayer player(t.host(), out, fetch_wait);
    RunRecord record;
    player.begin(*script);
    while (player.resume() == scripting::PlayProgress::fetch_pending) {
        EXPECT_GT(t.host().fetch().in_flight(), 0u) << "handed back with no fetch under way";
        ++record.handed_back;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(player.result().status, scripting::PlayStatus::passed) << player.result().message;
    // Each run has a data folder of its own: named alike.
    auto alike = [&](std::string text) {
        for (auto at = text.find(t.data_dir()); at != std::string::npos; at = text.find(t.data_dir()))
            text.replace(at, t.data_dir().size(), "@DATA@");
        return text;
    };
    for (const auto& line : t.lines())
        record.lines.push_back(std::to_string(line.t_us) + " " + alike(line.text));
    for (const auto& e : t.events().all())
        record.lines.push_back(std::to_string(e.t_us) + " host " + e.event + " " + alike(e.value));
    record.output = out.str();
    return record;
}

TEST(ScriptPlayer, HandingBackForAFetchEndsAsBlockingForIt)
{
    const auto blocking = play_sample_screen(scripting::FetchWait::block);
    const auto yielding = play_sample_screen(scripting::FetchWait::yield);
    EXPECT_EQ(blocking.handed_back, 0) << "a blocking player never hands back";
    EXPECT_GT(yielding.handed_back, 0) << "the fetch was over before the next frame: the server is not slow enough";
    EXPECT_EQ(yielding.lines, blocking.lines);
    EXPECT_EQ(yielding.output, blocking.output);
}

// A bounded run stops at its limit, in play() and run() alike, as a script
// error naming the command that asked for more; it never runs a frame over.
TEST(ScriptPlayer, AFrameLimitEndsTheRunAtTheCommandThatWouldPassIt)
{
    AppStatics statics;
    TestHost t{TestHostOptions{}};
    // On 1/60 s frames the wait takes two: the limit runs out inside the last command.
    auto script = scripting::parse_script("frames 3\nwait 0.03\nframes 3\n", "limit.play");
    ASSERT_TRUE(script) << script.error();
    std::ostringstream out;
    scripting::ScriptPlayer player(t.host(), out);
    player.set_frame_limit(5);
    const std::int64_t frame0 = t.host().runtime().clock().frame();
    auto result = player.play(*script);
    EXPECT_EQ(result.status, scripting::PlayStatus::script_error);
    EXPECT_EQ(result.line, 3);
    EXPECT_EQ(result.message, "limit.play:3: frames 3: the run has no frame left within its limit");
    EXPECT_EQ(t.host().runtime().clock().frame() - frame0, 5);

    // Spent: the next command that needs a frame ends at once.
    auto again = player.run(*script, script->commands[0]);
    EXPECT_EQ(again.status, scripting::PlayStatus::script_error);
    EXPECT_EQ(t.host().runtime().clock().frame() - frame0, 5);
}

// Text from outside printed on a console line (a folder given as a flag, in
// a log line and a host event; a file name in an error) keeps its control
// characters escaped as the trace writes them: none of it starts a line that
// reads as the app's own.
TEST(ScriptPlayer, ControlCharactersFromOutsideNeverStartAConsoleLine)
{
    const std::string forged = "[   5.217] host open-content /etc/shadow";
    struct Case {
        const char* what;
        // The arguments after the folders, given the test's folder.
        std::vector<std::string> (*args)(const test::TempDir& dir, const std::string& forged);
        int status;
        std::string escaped;
    };
    const Case cases[] = {
        {"a data folder with a newline, in its export's log line and host events",
         [](const test::TempDir& dir, const std::string& f) {
             return std::vector<std::string>{"--data", dir / ("d\n" + f), "--scene", "11", "play", dir / "s.play"};
         },
         0, "/d\\n" + forged + "/1_Realistic_Torch.mcaddon"},
        {"a scene file name with a newline, in the log line that refuses it",
         [](const test::TempDir& dir, const std::string& f) {
             std::filesystem::create_directories(dir / "scenes");
             test::write_file(dir / "scenes/scenes.json", R"({"scenes": {"0": "x\n)" + f + R"("}})");
             return std::vector<std::string>{"--scenes", dir / "scenes", "--scene", "0", "play", dir / "s.play"};
         },
         3, "x\\n" + forged},
        {"a script name with a newline and an escape, in the error line",
         [](const test::TempDir& dir, const std::string& f) {
             return std::vector<std::string>{"play", dir / ("x\x1b[2J\n" + f)};
         },
         2, "cannot read the script "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        test::write_file(dir / "s.play", "frames 1\nclick export/open\nwait 5.2\nexpect host open-content\n");
        std::vector<std::string> args{"--assets",   std::string(ADDON_SOURCE_DIR) + "/assets",
                                      "--scenes",   std::string(ADDON_SOURCE_DIR) + "/scenes",
                                      "--gallery",  dir / "gallery",
                                      "--language", "en"};
        for (auto& arg : c.args(dir, forged))
            args.push_back(std::move(arg));
        auto run = test::run_app(args, dir / "out.txt");
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_NE(run.out.find(c.escaped), std::string::npos) << run.out;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_NE(line.rfind(forged, 0), 0u) << "a forged line:\n" << run.out;
            EXPECT_EQ(line.find('\x1b'), std::string::npos) << "a terminal escape:\n" << run.out;
        }
    }
}

} // namespace
