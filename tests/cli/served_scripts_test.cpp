// The end-to-end scripts that need the web: each tests/e2e/served/*.play runs
// the real command on the shipped scenes against an HTTP server on
// 127.0.0.1 that serves the sample picture. As in tests/e2e/, a first line
// "# args: ..." adds flags, and @DATA@ and @GALLERY@ stand for the run's
// folders; @SERVER@ stands for the server's address.
#include "cli/app_runner.h"
#include "support/http_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kSource = ADDON_SOURCE_DIR;

// A small GIF of our own, with NULs among its bytes, so that a copy cut
// short or read as text shows.
const std::string kSamplePicture = [] {
    const unsigned char bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                   0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04,
                                   0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                   0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}();

std::string filled(std::string text, const std::vector<std::pair<std::string, std::string>>& fields)
{
    for (const auto& [field, value] : fields)
        for (std::size_t at = 0; (at = text.find(field, at)) != std::string::npos; at += value.size())
            text.replace(at, field.size(), value);
    return text;
}

std::vector<std::string> args_of(const std::string& script)
{
    const std::string first = script.substr(0, script.find('\n'));
    const std::string mark = "# args:";
    std::vector<std::string> args;
    if (first.rfind(mark, 0) != 0)
        return args;
    std::istringstream in(first.substr(mark.size()));
    for (std::string word; in >> word;)
        args.push_back(word);
    return args;
}

TEST(ServedScripts, EachPassesAgainstALocalServer)
{
    std::vector<fs::path> scripts;
    for (const auto& entry : fs::directory_iterator(fs::path(ADDON_TEST_DIR) / "e2e/served"))
        if (entry.path().extension() == ".play")
            scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    ASSERT_FALSE(scripts.empty());

    for (const auto& file : scripts) {
        SCOPED_TRACE(file.filename().string());
        test::HttpServer server;
        std::atomic<int> requests{0};
        server.server().Get("/samples/frogGIF.gif", [&](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_content(kSamplePicture, "image/gif");
        });
        test::TempDir dir;
        fs::create_directories(dir.path() / "data");
        fs::create_directories(dir.path() / "gallery");
        const std::string script =
            filled(test::read_file(file.string()),
                   {{"@DATA@", dir / "data"}, {"@GALLERY@", dir / "gallery"}, {"@SERVER@", server.url("")}});
        const std::string copy = dir / file.filename().string();
        test::write_file(copy, script);

        std::vector<std::string> args{"--language", "en",
                                      "--platform", "android",
                                      "--assets",   kSource + "/assets",
                                      "--scenes",   kSource + "/scenes",
                                      "--data",     dir / "data",
                                      "--gallery",  dir / "gallery",
                                      "--trace",    dir / "trace.jsonl"};
        const auto extra = args_of(script);
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"play", copy});
        const auto run = test::run_app(args, dir / "out.txt");
        EXPECT_EQ(run.status, 0) << run.out;

        // What was fetched arrived whole.
        const std::string saved = dir / "data/frogGIF.gif";
        if (fs::exists(saved)) {
            EXPECT_GT(requests.load(), 0);
            EXPECT_TRUE(test::read_file(saved) == kSamplePicture) << "the saved picture differs from the one served";
        }
    }
}

} // namespace
