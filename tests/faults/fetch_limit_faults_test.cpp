// Downloads that would never end the app: the shipped sample screen fetches
// from servers that announce a length no memory holds, send a body that
// never ends, or send one just over the download limit. The app goes on,
// logs the one line of that fetch, writes and opens nothing, releases the
// fetch, and the next press works once the address is mended. Servers that
// answer in other hostile ways are in fetch_hostile_faults_test.cpp.
#include "app_types/app_types.h"
#include "command_line/command_line.h"
#include "faults/fetch_fault_fixture.h"
#include "host/host.h"
#include "platform/registry.h"
#include "support/raw_http_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using test::BodyFraming;
using test::RawHttpServer;
using test::RawReply;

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

class FetchLimitFault : public SampleDownloadFixture, public ::testing::WithParamInterface<LimitFault> {};

TEST_P(FetchLimitFault, KeepsTheAppRunningLogsOneLineAndWritesNothing)
{
    const LimitFault& c = GetParam();
    RawHttpServer server(c.reply);
    m_host->host().fetch().set_max_download(c.limit);
    expect_tap_fails_alone(server.url("/frogGIF.gif"), c.cause);
    if (HasFatalFailure())
        return;
    expect_mended_tap_works();
}

INSTANTIATE_TEST_SUITE_P(Faults, FetchLimitFault, ::testing::ValuesIn(limit_faults()),
                         [](const ::testing::TestParamInfo<LimitFault>& p) { return std::string(p.param.name); });

// The command's --max-download, --fetch-stall and --fetch-timeout reach the
// fetch the app uses.
TEST(FetchLimitSetting, TheFlagSetsTheLimitOfTheHostsFetch)
{
    test::TempDir dir;
    std::vector<std::string> args = {
        "--max-download",    "3M",        "--fetch-stall",        "7",        "--fetch-timeout", "90", "--data",
        dir.str() + "/data", "--gallery", dir.str() + "/gallery", "--assets", dir.str()};
    std::vector<char*> argv;
    argv.reserve(args.size());
    for (auto& a : args)
        argv.push_back(a.data());
    auto command_line = command_line::parse_settings(argv);
    ASSERT_TRUE(command_line) << command_line.error();
    const host::Settings& settings = command_line->settings;
    platform::TypeRegistry registry;
    const auto registered = app_types::register_all_types(registry);
    ASSERT_TRUE(registered.ok()) << registered.error();
    auto app = host::Host::create(settings, registry);
    ASSERT_TRUE(app) << app.error();
    EXPECT_EQ((*app)->fetch().options().max_download, 3u * 1024 * 1024);
    EXPECT_EQ((*app)->fetch().options().stall_limit, std::chrono::seconds(7));
    EXPECT_EQ((*app)->fetch().options().time_limit, std::chrono::seconds(90));
}

} // namespace
