// The bridge to the content opener: its existence check and exact error
// line, the one-time lookups of the Java class and the activity, and what a
// failing lookup leaves for the next call.
#include "install/android_content_opener_wrapper.h"
#include "support/app_statics.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

using platform::java_names::content_opener_class;
using platform::java_names::player_activity_field;
using platform::java_names::player_class;

class ContentOpenerBridge : public ::testing::Test {
protected:
    void SetUp() override { host = std::make_unique<TestHost>(); }
    // Ends the host while the whole fixture is still there, before any member is destroyed.
    void TearDown() override { host.reset(); }

    std::string make_file(const std::string& name, const std::string& bytes = "content")
    {
        std::string path = host->data_dir() + "/" + name;
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // and the bridge finds it complete.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    host::JavaEmulator& java() { return host->host().java(); }

    // First: it outlives the host.
    AppStatics statics;
    std::unique_ptr<TestHost> host;
};

TEST_F(ContentOpenerBridge, AnEmptyOrMissingPathLogsTheExactErrorAndLooksUpNoClass)
{
    const std::string missing = host->data_dir() + "/not here.mcpack";
    // The last of the three paths does exist, but it is a folder: it must be refused with the same
    // line, so a test for mere existence would not do.
    for (const std::string& path : {std::string(), missing, host->data_dir()}) {
        SCOPED_TRACE("path \"" + path + "\"");
        const std::string expected = "File does not exist at path or permission denied: " + path;
        AndroidContentOpenerWrapper::OpenContent(path);
        ASSERT_FALSE(host->lines().empty());
        EXPECT_EQ(host->lines().back().text, expected);
        EXPECT_EQ(host->lines().back().level, platform::LogLevel::error);
        // The log is not cleared between the rounds. Each path gives a text of its own, so one
        // means that this call logged its line once.
        EXPECT_EQ(host->count_logged(expected), 1u);
    }
    // Zero after all three rounds: the file check comes before any Java work, so a bad path costs
    // no lookup and leaves no handle.
    EXPECT_EQ(java().lookups(content_opener_class), 0u);
    EXPECT_EQ(java().lookups(player_class), 0u);
    EXPECT_TRUE(java().calls().empty());
    EXPECT_FALSE(host->events().has("open-content"));
}

// The check asks for a file, not for contents: zero bytes pass it.
TEST_F(ContentOpenerBridge, AnEmptyFileIsHandedOverWithTheActivityFirst)
{
    const std::string path = make_file("empty.mcaddon", "");
    AndroidContentOpenerWrapper::OpenContent(path);

    EXPECT_EQ(host->events().values("open-content"), std::vector<std::string>{path});
    const auto calls = java().calls_of("OpenContent");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "static");
    EXPECT_EQ(calls[0].class_name, content_opener_class);
    ASSERT_EQ(calls[0].args.size(), 2u);
    // get_if gives null when the first argument holds another type; the ASSERT then stops the test
    // before the dereference below.
    const auto* activity = std::get_if<platform::JavaRef>(&calls[0].args[0]);
    ASSERT_TRUE(activity);
    EXPECT_EQ(java().class_of(*activity), host::JavaEmulator::activity_class);
    EXPECT_EQ(calls[0].args[1], platform::JavaValue(path));
}

TEST_F(ContentOpenerBridge, TwoCallsLookUpTheClassAndTheActivityOnce)
{
    const std::string first = make_file("a.mcpack");
    const std::string second = make_file("b c.mcaddon");
    AndroidContentOpenerWrapper::OpenContent(first);
    AndroidContentOpenerWrapper::OpenContent(second);

    EXPECT_EQ(host->events().values("open-content"), (std::vector<std::string>{first, second}));
    EXPECT_EQ(java().lookups(content_opener_class), 1u);
    EXPECT_EQ(java().lookups(player_class), 1u);
    // The read of the activity field is recorded as a call under the field's name, so one entry
    // for two exports shows that the activity was cached.
    EXPECT_EQ(java().calls_of(player_activity_field).size(), 1u);
    // Kept: the class and the activity; the player class handle was let go.
    EXPECT_EQ(java().live_handles(), 2u);

    // Gives up both cached handles. Zero bad releases also shows that the player class handle,
    // released earlier, is not released a second time.
    AndroidContentOpenerWrapper::reset_for_new_run();
    EXPECT_EQ(java().live_handles(), 0u);
    EXPECT_EQ(java().bad_releases(), 0u);
}

TEST_F(ContentOpenerBridge, AMissingOpenerClassFailsTheCallAndIsLookedUpAgainNextTime)
{
    const std::string path = make_file("x.mcpack");
    java().set_class_missing(content_opener_class);
    EXPECT_THROW(AndroidContentOpenerWrapper::OpenContent(path), platform::JavaError);
    EXPECT_FALSE(host->events().has("open-content"));

    java().clear_faults();
    AndroidContentOpenerWrapper::OpenContent(path);
    // One failed lookup and one that worked: a failure is not cached, so the bridge recovers
    // without a reset.
    EXPECT_EQ(java().lookups(content_opener_class), 2u);
    EXPECT_EQ(host->events().values("open-content"), std::vector<std::string>{path});
}

TEST_F(ContentOpenerBridge, AnUnreadableActivityReleasesThePlayerClassAndIsReadAgainNextTime)
{
    const std::string path = make_file("x.mcpack");
    // The player class itself is found and only its field fails, so the error comes while that
    // class handle is held and has to be released.
    java().fail_member(player_class, player_activity_field, "java.lang.IllegalStateException: no activity");
    EXPECT_THROW(AndroidContentOpenerWrapper::OpenContent(path), platform::JavaError);
    // Only the cached opener class is still held.
    EXPECT_EQ(java().live_handles(), 1u);
    EXPECT_TRUE(java().calls_of("OpenContent").empty());

    java().clear_faults();
    AndroidContentOpenerWrapper::OpenContent(path);
    // The opener class was found before the failure and stays cached, hence one lookup. The player
    // class was let go with the failure, so the second call has to find it again, hence two.
    EXPECT_EQ(java().lookups(content_opener_class), 1u);
    EXPECT_EQ(java().lookups(player_class), 2u);
    EXPECT_EQ(host->events().values("open-content"), std::vector<std::string>{path});
    EXPECT_EQ(java().bad_releases(), 0u);
}

TEST_F(ContentOpenerBridge, AFailingOpenerPassesTheFailureToTheCaller)
{
    const std::string path = make_file("x.mcpack");
    java().fail_member(content_opener_class, "OpenContent", "android.content.ActivityNotFoundException: none");
    EXPECT_THROW(AndroidContentOpenerWrapper::OpenContent(path), platform::JavaError);
    // The event stands for a hand-over that succeeded, so a throwing opener leaves none.
    EXPECT_FALSE(host->events().has("open-content"));
}

} // namespace
