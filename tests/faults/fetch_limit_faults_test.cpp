// Downloads that would never end the app: the shipped sample screen fetches
// from servers that announce a length no memory holds, send a body that
// never ends, or send one just over the download limit. The app goes on,
// logs the one line of that fetch, writes and opens nothing, releases the
// fetch, and the next press works once the address is mended.
#include "cli/app_types.h"
#include "host/host.h"
#include "host/services/settings.h"
#include "install/android_content_opener_wrapper.h"
#include "install/open_file_example.h"
#include "platform/registry.h"
#include "support/app_statics.h"
#include "support/http_server.h"
#include "support/raw_http_server.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::LogLevel;
using test::BodyFraming;
using test::RawHttpServer;
using test::RawReply;

constexpr int sample_scene = 30;
constexpr const char* sample_name = "frogGIF.gif";
constexpr const char* earlier_sample = "earlier copy of the sample";
constexpr std::uint64_t small_limit = 256 * 1024;
constexpr std::uint64_t huge_length = 1'000'000'000'000'000;

struct LimitFault {
    const char* name;
    RawReply reply;
    std::uint64_t limit;
    // The line after "Cannot fetch URL: ".
    std::string cause;
};

void PrintTo(const LimitFault& c, std::ostream* out) { *out << c.name; }

std::string over(std::uint64_t limit)
{
    return "the body of more than " + std::to_string(limit) + " bytes is too large (limit " + std::to_string(limit) +
           " bytes)";
}

std::vector<LimitFault> limit_faults()
{
    return {
        {"HugeAnnouncedLength",
         {BodyFraming::content_length, huge_length, 16},
         host::FetchOptions::default_max_download,
         "the body of 1000000000000000 bytes is too large (limit 1073741824 bytes)"},
        {"EndlessChunkedBody", {BodyFraming::chunked, 0, RawReply::endless}, small_limit, over(small_limit)},
        {"EndlessBodyWithoutLength", {BodyFraming::until_close, 0, RawReply::endless}, small_limit, over(small_limit)},
        {"OneByteOverTheLimit",
         {BodyFraming::content_length, small_limit + 1, small_limit + 1},
         small_limit,
         "the body of 262145 bytes is too large (limit 262144 bytes)"},
        {"LengthBeyondMemory",
         {BodyFraming::content_length, huge_length, 16},
         std::numeric_limits<std::uint64_t>::max(),
         "cannot hold the body of 1000000000000000 bytes: Cannot allocate memory"},
    };
}

class FetchLimitFault : public ::testing::TestWithParam<LimitFault> {
protected:
    void SetUp() override
    {
        m_good.server().Get("/frog.gif", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("GIF89a the sample", "image/gif");
        });
        TestHostOptions options;
        options.scenes_dir = ADDON_SOURCE_DIR "/scenes";
        m_host = std::make_unique<TestHost>(options);
        test::write_file(m_host->data_dir() + "/" + sample_name, earlier_sample);
        ASSERT_TRUE(m_host->runtime().load_scene(sample_scene)) << m_host->log_text();
        m_host->frames(2);
    }

    void TearDown() override
    {
        // The opener keeps its classes for the process: let go of them first.
        AndroidContentOpenerWrapper::reset_caches_for_tests();
        if (m_host) {
            EXPECT_EQ(m_host->host().java().live_handles(), 0u) << "Java handles left behind";
        }
        m_host.reset();
    }

    void set_download_url(const std::string& url)
    {
        m_host->runtime().find_component<OpenFileExample>("sample")->downloadURL = url;
    }

    // A tap anywhere on the sample screen starts its download.
    void press()
    {
        m_host->runtime().press_pointer();
        m_host->frames(1);
        ASSERT_TRUE(m_host->host().fetch().wait_idle(std::chrono::seconds(10))) << "the download did not end";
        m_host->frames(2);
    }

    AppStatics m_statics;
    test::HttpServer m_good;
    std::unique_ptr<TestHost> m_host;
};

TEST_P(FetchLimitFault, KeepsTheAppRunningLogsOneLineAndWritesNothing)
{
    const LimitFault& c = GetParam();
    TestHost& t = *m_host;
    RawHttpServer server(c.reply);
    const std::string address = server.url("/frogGIF.gif");
    set_download_url(address);
    t.host().fetch().set_max_download(c.limit);
    const auto data_before = test::list_dir(t.data_dir());
    const std::size_t lines_before = t.lines().size();
    t.events().clear();

    press();

    auto lines = t.lines();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(lines_before));
    ASSERT_EQ(lines.size(), 1u) << t.log_text();
    EXPECT_EQ(lines[0].level, LogLevel::message);
    EXPECT_EQ(lines[0].text, "Cannot fetch " + address + ": " + c.cause);
    EXPECT_FALSE(t.events().has("open-content")) << t.events().text();
    EXPECT_FALSE(t.events().has("file-written")) << t.events().text();
    EXPECT_EQ(test::list_dir(t.data_dir()), data_before) << "a file appeared or went in private storage";
    EXPECT_EQ(test::read_file(t.data_dir() + "/" + sample_name), earlier_sample);
    EXPECT_EQ(t.host().fetch().counters().live, 0u) << "the fetch was not released";
    EXPECT_EQ(t.host().fetch().in_flight(), 0u);

    // Mended, the same tap downloads and opens the sample.
    set_download_url(m_good.url("/frog.gif"));
    t.events().clear();
    press();
    EXPECT_TRUE(t.events().has("open-content")) << t.log_text() << t.events().text();
    EXPECT_EQ(test::read_file(t.data_dir() + "/" + sample_name), "GIF89a the sample");
    EXPECT_EQ(t.host().fetch().counters().live, 0u);
}

INSTANTIATE_TEST_SUITE_P(Faults, FetchLimitFault, ::testing::ValuesIn(limit_faults()),
                         [](const ::testing::TestParamInfo<LimitFault>& p) { return std::string(p.param.name); });

// The command's --max-download reaches the fetch the app uses.
TEST(FetchLimitSetting, TheFlagSetsTheLimitOfTheHostsFetch)
{
    test::TempDir dir;
    std::vector<std::string> args = {"--max-download",       "3M",       "--data", dir.str() + "/data", "--gallery",
                                     dir.str() + "/gallery", "--assets", dir.str()};
    std::vector<char*> argv;
    argv.reserve(args.size());
    for (auto& a : args)
        argv.push_back(a.data());
    auto command_line = host::parse_settings(argv);
    ASSERT_TRUE(command_line) << command_line.error();
    const host::Settings& settings = command_line->settings;
    platform::TypeRegistry registry;
    const auto registered = cli::register_all_types(registry);
    ASSERT_TRUE(registered.ok()) << registered.error();
    auto app = host::Host::create(settings, registry);
    ASSERT_TRUE(app) << app.error();
    EXPECT_EQ((*app)->fetch().options().max_download, 3u * 1024 * 1024);
}

} // namespace
