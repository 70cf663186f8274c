// The add-on export: which archive a press exports, the copy in private
// storage, the hand-over to the content opener, and what a failed fetch,
// write or hand-over leaves behind.
#include "catalog/quorbelinth.h"
#include "catalog/select_mod.h"
#include "support/app_statics.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace {

using Tarnowick::Ads::SelectMod;

// The component sits on the root node and each button calls one of its operations by path, so the
// three exports go through the same object.
constexpr const char* kScene = R"({
  "name": "main",
  "components": [{"type": "Tarnowick::Ads::down"}],
  "children": [
    {"name": "open1", "button": {"calls": [{"path": "main", "type": "Tarnowick::Ads::down", "op": "OpenFile1"}]}},
    {"name": "open2", "button": {"calls": [{"path": "main", "type": "Tarnowick::Ads::down", "op": "OpenFile2"}]}},
    {"name": "open3", "button": {"calls": [{"path": "main", "type": "Tarnowick::Ads::down", "op": "OpenFile3"}]}}
  ]
})";

// A file that cannot be opened reads as an empty string. That never equals archive_bytes, so a
// missing copy fails the comparison.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Distinct, binary contents per archive, so a copy of the wrong one shows.
std::string archive_bytes(int n)
{
    std::string bytes = "PK\x03\x04 archive " + std::to_string(n) + " ";
    bytes.push_back('\0');
    // 7 and 256 share no factor, so the values pass through all 256 bytes, zero and line ends
    // included, before they repeat. n shifts the pattern: archive 1 starts 1, 8, 15 and archive 2
    // starts 2, 9, 16. A copy made as text or cut at a zero byte would differ.
    for (int i = 0; i < 5000; ++i)
        bytes.push_back(static_cast<char>((i * 7 + n) & 0xff));
    return bytes;
}

// Takes the name from the catalogue, FileName1 to FileName3, so the assets and the expected copies
// follow when a name changes there.
std::string file_name(int n) { return quorbelinth::get("FileName" + std::to_string(n)); }

class DownExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<TestHost>();
        for (int n = 1; n <= 3; ++n)
            host->put_asset(file_name(n), archive_bytes(n));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test clicks in a
        // scene that did not load.
        ASSERT_TRUE(host->load(kScene)) << host->log_text();
    }
    void TearDown() override { host.reset(); }

    // Lets the background transfers finish, then the frame that sees them.
    void finish_fetches()
    {
        // In a helper, ASSERT returns from the helper only: the calling test goes on to its own
        // checks.
        ASSERT_TRUE(host->host().fetch().wait_idle());
        host->frames(1);
    }

    std::string copy_path(int n) const { return host->data_dir() + "/" + file_name(n); }

    // First: it outlives the host.
    AppStatics statics;
    std::unique_ptr<TestHost> host;
};

// mod is the value of SelectMod::MOD at the press, exported the number of the archive that must
// arrive.
struct ExportCase {
    const char* button;
    int mod;
    int exported; // 0: nothing
};

TEST_F(DownExport, EachButtonExportsItsArchiveByteForByteAndHandsTheCopyOver)
{
    // Only OpenFile1 follows MOD: with MOD 2 it exports archive 2. OpenFile2 and OpenFile3 give
    // archives 2 and 3 whatever these rows put in MOD, values without an archive included.
    const ExportCase cases[] = {
        {"main/open1", 1, 1}, {"main/open1", 2, 2}, {"main/open1", 3, 3}, {"main/open2", 1, 2},
        {"main/open2", 0, 2}, {"main/open3", 1, 3}, {"main/open3", 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " with MOD " + std::to_string(c.mod));
        host->events().clear();
        // Archives 2 and 3 come up in several rows; a copy left by an earlier row would let a
        // press that wrote nothing pass.
        std::filesystem::remove(copy_path(c.exported));
        SelectMod::MOD = c.mod;
        host->click(c.button);
        finish_fetches();

        EXPECT_EQ(read_file(copy_path(c.exported)), archive_bytes(c.exported));
        // The catalogue name, blanks included, joined to the data folder is
        // exactly what reaches the opener.
        EXPECT_EQ(host->events().values("open-content"), std::vector<std::string>{copy_path(c.exported)})
            << host->events().text();
    }
    EXPECT_EQ(host->host().fetch().counters().live, 0u);
}

TEST_F(DownExport, OpenFile1WithNoAddOnSelectedDoesNothingAndLogsNothing)
{
    // 0 and 4 are the neighbours of the valid range 1 to 3, and -1 is a negative value.
    for (int mod : {0, 4, -1}) {
        SCOPED_TRACE("MOD " + std::to_string(mod));
        SelectMod::MOD = mod;
        const auto lines_before = host->lines().size();
        host->click("main/open1");
        // Runs on for a while, so that an export which began some frames after the press would be
        // seen too.
        host->run(0.2);
        EXPECT_EQ(host->host().fetch().counters().created, 0u);
        EXPECT_EQ(host->lines().size(), lines_before) << host->log_text();
        EXPECT_FALSE(host->events().has("open-content"));
    }
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(std::filesystem::exists(copy_path(n)));
}

TEST_F(DownExport, AnExportReplacesTheEarlierCopy)
{
    {
        // The inner block closes this stream before the press, so the old bytes are on disk and
        // the file is no longer open.
        std::ofstream stale(copy_path(3), std::ios::binary);
        stale << "an older, much longer copy of the archive that must not survive in part";
    }
    host->click("main/open3");
    finish_fetches();
    EXPECT_EQ(read_file(copy_path(3)), archive_bytes(3));
}

TEST_F(DownExport, AMissingArchiveLogsTheFetchErrorTextOnceAndWritesNothing)
{
    // SetUp has put the archive in place; without it the press still starts a fetch, which then
    // fails.
    std::filesystem::remove(host->asset_dir() + "/" + file_name(2));
    const auto lines_before = host->lines().size();
    host->click("main/open2");
    finish_fetches();
    host->run(0.1);

    // This copy is taken before the probe below is made, as the probe would raise the number of
    // created fetches.
    const auto counters = host->host().fetch().counters();
    EXPECT_EQ(counters.created, 1u);
    EXPECT_EQ(counters.released, 1u);
    EXPECT_EQ(counters.live, 0u);
    EXPECT_FALSE(std::filesystem::exists(copy_path(2)));
    EXPECT_FALSE(host->events().has("open-content"));
    EXPECT_FALSE(host->events().has("file-written"));

    // The same fetch made by hand says what the one line must say, exactly.
    auto probe = host->host().fetch().create_get(host->asset_dir() + "/" + file_name(2));
    probe->start();
    ASSERT_TRUE(host->host().fetch().wait_idle());
    // No frame runs here, so the test has the finished transfer delivered itself before it reads
    // the error text.
    host->host().fetch().deliver(0);
    ASSERT_FALSE(probe->error_text().empty());

    // Read after the probe has failed: one added line in all means that the export logged once and
    // the probe not at all.
    const auto lines = host->lines();
    ASSERT_EQ(lines.size(), lines_before + 1) << host->log_text();
    EXPECT_EQ(lines.back().text, probe->error_text());
    EXPECT_EQ(lines.back().level, platform::LogLevel::message);
}

TEST_F(DownExport, TwoPressesBeforeTheFirstExportCompletesExportTwice)
{
    SelectMod::MOD = 1;
    host->click("main/open1");
    host->click("main/open1");
    // One wait and one frame serve both fetches. The second press neither joins nor cancels the
    // first: each one fetches, writes the same path and hands it over, and the file still ends up
    // whole.
    finish_fetches();

    EXPECT_EQ(host->host().fetch().counters().created, 2u);
    EXPECT_EQ(host->host().fetch().counters().live, 0u);
    EXPECT_EQ(host->events().count("file-written", copy_path(1)), 2u);
    EXPECT_EQ(host->events().count("open-content", copy_path(1)), 2u);
    EXPECT_EQ(read_file(copy_path(1)), archive_bytes(1));
}

TEST_F(DownExport, AFailedWriteHandsNothingOverAndReleasesTheFetch)
{
    // A folder where the copy should go: the write cannot replace it.
    std::filesystem::create_directories(copy_path(3) + "/inside");
    // The folder is not empty, so even a plain remove of the target would fail; that the inner
    // folder is still there later shows that nothing was cleared away for the copy.
    host->click("main/open3");
    finish_fetches();

    EXPECT_FALSE(host->events().has("open-content"));
    EXPECT_TRUE(std::filesystem::is_directory(copy_path(3) + "/inside"));
    EXPECT_EQ(host->host().fetch().counters().live, 0u);
    // The line must be an error and name the target path; its place in the log is left open.
    bool error_logged = false;
    for (const auto& line : host->lines())
        error_logged |= line.level == platform::LogLevel::error && line.text.find(copy_path(3)) != std::string::npos;
    EXPECT_TRUE(error_logged) << host->log_text();
}

TEST_F(DownExport, AJavaFailureEndsTheExportButKeepsTheCopy)
{
    // The fault lasts until clear_faults and touches only the hand-over, so the fetch and the
    // write come first and succeed.
    host->host().java().fail_member(platform::java_names::content_opener_class, "OpenContent",
                                    "android.content.ActivityNotFoundException: no handler");
    host->click("main/open3");
    finish_fetches();

    EXPECT_EQ(read_file(copy_path(3)), archive_bytes(3));
    EXPECT_FALSE(host->events().has("open-content"));
    EXPECT_EQ(host->host().fetch().counters().live, 0u);
    bool error_logged = false;
    for (const auto& line : host->lines())
        error_logged |= line.level == platform::LogLevel::error &&
                        line.text.find("ActivityNotFoundException") != std::string::npos;
    EXPECT_TRUE(error_logged) << host->log_text();

    // The next export, with the Java side well again, goes through.
    host->host().java().clear_faults();
    host->click("main/open3");
    finish_fetches();
    // Exactly one value: the failed hand-over left no event, and the later export adds its own.
    EXPECT_EQ(host->events().values("open-content"), std::vector<std::string>{copy_path(3)});
}

} // namespace
