// The sample screen: a press fetches the sample from the web, stores it as
// "frogGIF.gif" and hands it over, and turns the quad green at once.
#include "install/open_file_example.h"
#include "support/app_statics.h"
#include "support/http_server.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// The explicit length of 10 keeps the zero bytes inside the literal; without it the string would
// end at the first one, after 7 bytes. With the 300 filler bytes the sample is 310 bytes long, so
// a file cut at a zero byte or written short fails the comparison.
const std::string kSample = std::string("GIF89a\x01\x00\x01\x00", 10) + std::string(300, '\x7f');
const platform::Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
// The quad starts white so that a change to green can be seen, and the component finds it by its
// node path.
constexpr const char* kScene = R"({"name": "main", "children": [{"name": "q", "quad": {"color": "#FFFFFF"}}],
    "components": [{"type": "OpenFileExample", "fields": {"quad": "main/q"}}]})";

// A file that cannot be opened reads as an empty string, which never equals the sample. Binary
// mode keeps the bytes as they are on disk.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test loads the scene against a local server, presses, and then lets the fetch end as a
// separate step, so that the state between press and result can be checked.
class SampleScreen : public ::testing::Test {
protected:
    SampleScreen()
    {
        server.server().Get("/samples/frog.gif", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kSample, "image/gif");
        });
        server.server().Get("/samples/gone.gif", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
    }
    void SetUp() override { fresh_host(); }
    // The old host goes first, while the statics it ran with are still in place; only then are
    // these started over for the new host. Tests may call this midway to begin again.
    void fresh_host()
    {
        host.reset();
        statics.start_over();
        host = std::make_unique<TestHost>();
    }
    void TearDown() override { host.reset(); }

    // The address comes from the program's setting, never from the scene.
    void load(const std::string& url)
    {
        // Must come before the scene is loaded: the component keeps the address that was set when
        // it was made.
        host->host().app().set_download_url(url);
        ASSERT_TRUE(host->load(kScene)) << host->log_text();
    }
    void press()
    {
        host->runtime().press_pointer();
        host->frames(1);
    }
    // Waiting ends the transfers, and the frame after it lets the app act on their results. Checks
    // on the file, the events and the log belong after both.
    void finish_fetches()
    {
        ASSERT_TRUE(host->host().fetch().wait_idle());
        host->frames(1);
    }
    // Needs a loaded scene, since neither the node nor its quad is checked for null.
    platform::Color quad_color() { return host->runtime().find_node("main/q")->quad()->material_color(); }
    // The name is the same whatever address was fetched, so repeated presses write to one path.
    std::string sample_path() const { return host->data_dir() + "/frogGIF.gif"; }

    test::HttpServer server;
    // Before the host: it outlives it.
    AppStatics statics;
    std::unique_ptr<TestHost> host;
};

TEST_F(SampleScreen, APressTurnsTheQuadGreenInItsFrameWhateverTheFetchDoes)
{
    struct Case {
        const char* path;
        bool found;
    };
    for (const Case& c : {Case{"/samples/frog.gif", true}, Case{"/samples/gone.gif", false}}) {
        SCOPED_TRACE(c.path);
        // The missing-file case expects no file and no open event, so it must not see those left
        // by the successful case before it.
        fresh_host();
        load(server.url(c.path));
        host->frames(3);
        EXPECT_EQ(quad_color(), (platform::Color{1, 1, 1, 1}));
        // Three frames without a press start no fetch: loading the scene alone asks for nothing.
        EXPECT_EQ(host->host().fetch().counters().created, 0u);

        press();
        EXPECT_EQ(quad_color(), kGreen);
        EXPECT_EQ(host->host().fetch().counters().created, 1u);
        // Nothing has been delivered yet, so the green checked above cannot come from the result
        // of the fetch.
        EXPECT_EQ(host->host().fetch().counters().delivered, 0u);

        // Counted after the press, so the one extra line expected for the 404 comes from the fetch
        // ending.
        const auto lines_before = host->lines().size();
        finish_fetches();
        EXPECT_EQ(quad_color(), kGreen);
        EXPECT_EQ(host->host().fetch().counters().live, 0u);
        if (c.found) {
            EXPECT_EQ(read_file(sample_path()), kSample);
            EXPECT_EQ(host->events().values("open-content"), std::vector<std::string>{sample_path()});
        } else {
            EXPECT_FALSE(std::filesystem::exists(sample_path()));
            EXPECT_FALSE(host->events().has("open-content"));
            const auto lines = host->lines();
            ASSERT_EQ(lines.size(), lines_before + 1) << host->log_text();
            EXPECT_EQ(lines.back().level, platform::LogLevel::message);
            EXPECT_NE(lines.back().text.find(server.url(c.path)), std::string::npos) << lines.back().text;
        }
    }
}

// The second press does not wait for the first fetch or join it. Both write the same path, and the
// file must still be one sample of 310 bytes, not two appended to 620.
TEST_F(SampleScreen, TwoQuickPressesFetchWriteAndOpenTwice)
{
    load(server.url("/samples/frog.gif"));
    press();
    press();
    EXPECT_EQ(host->host().fetch().counters().created, 2u);
    finish_fetches();
    host->frames(1);

    EXPECT_EQ(host->events().count("file-written", sample_path()), 2u);
    EXPECT_EQ(host->events().count("open-content", sample_path()), 2u);
    EXPECT_EQ(read_file(sample_path()), kSample);
}

TEST_F(SampleScreen, TheAddressIsFixedWhenTheComponentIsMadeAndNoSceneCanNameOne)
{
    EXPECT_EQ(host->host().app().download_url(), host::Settings().download_url);
    load(server.url("/samples/frog.gif"));
    // A later change of the setting reaches new components only.
    host->host().app().set_download_url(server.url("/samples/gone.gif"));
    // Had the component read the setting at the press, it would have fetched the 404 address and
    // no sample would be on disk.
    press();
    finish_fetches();
    EXPECT_EQ(read_file(sample_path()), kSample) << host->log_text();

    // A scene that names the address is refused like any unknown field, and
    // the scene that was there stays.
    const std::string elsewhere = server.url("/samples/gone.gif");
    EXPECT_FALSE(host->load(R"({"name": "other", "children": [{"name": "q", "quad": {}}],
        "components": [{"type": "OpenFileExample", "fields": {"quad": "other/q", "downloadURL": ")" +
                            elsewhere + R"("}}]})"));
    const auto lines = host->lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().level, platform::LogLevel::error);
    EXPECT_NE(lines.back().text.find("OpenFileExample has no field \"downloadURL\""), std::string::npos)
        << lines.back().text;
    // The refused scene is named "other", so finding "main/q" shows that the earlier one was not
    // replaced.
    EXPECT_TRUE(host->runtime().find_node("main/q"));
}

TEST_F(SampleScreen, AnUnreachableAddressLogsOneMessageAndStillTurnsGreen)
{
    // Held until the test ends, so it is still in place while the fetch runs.
    const test::RefusedPort refused;
    load(refused.url("/samples/frog.gif"));
    press();
    EXPECT_EQ(quad_color(), kGreen);
    const auto lines_before = host->lines().size();
    finish_fetches();

    const auto lines = host->lines();
    ASSERT_EQ(lines.size(), lines_before + 1) << host->log_text();
    EXPECT_EQ(lines.back().level, platform::LogLevel::message);
    EXPECT_FALSE(std::filesystem::exists(sample_path()));
    EXPECT_FALSE(host->events().has("open-content"));
}

} // namespace
