/*
 * Drives the emulated Java side the way a caller would: find a class, create objects or read
 * static fields, call methods through the returned references, release them. Starting an activity
 * with a send intent ends in a share event and, if one is set, the share service; opening content
 * ends at the opener. Failures on the Java side are raised as JavaError. The later tests run the
 * opener in system mode, where it starts real child processes, so those that need a child's
 * outcome poll with a time limit instead of assuming an immediate result.
 */
#include "host/services/java_emulator.h"

#include "host/services/file_store.h"
#include "host/services/opener.h"

#include "host/runtime/runtime_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using platform::JavaError;
using platform::JavaRef;
using platform::JavaValue;
namespace names = platform::java_names;

class JavaEmulatorTest : public ::testing::Test {
protected:
    // std::get throws when the value holds another type, so a wrong return type fails the test at
    // once.
    JavaRef ref(const JavaValue& v) { return std::get<JavaRef>(v); }
    std::string text(const JavaValue& v) { return std::get<std::string>(v); }

    test::TempDir m_dir;
    host::HostEvents m_events;
    host::FileStore m_files{m_events};
    host::Opener m_opener{host::OpenerMode::record, m_events};
    // Is given the three members above, so it is declared last and destroyed first.
    host::JavaEmulator m_java{m_opener, m_events, m_files};
};

TEST_F(JavaEmulatorTest, AChooserAroundASendIntentSharesItsText)
{
    auto intent_class = m_java.find_class(names::intent_class);
    auto player = m_java.find_class(names::player_class);
    auto intent = m_java.new_object(intent_class, {});
    m_java.call_method(intent, "setAction", {m_java.get_static_field(intent_class, "ACTION_SEND")});
    m_java.call_method(intent, "putExtra",
                       {m_java.get_static_field(intent_class, "EXTRA_TEXT"), std::string("market://details?id=x.y")});
    m_java.call_method(intent, "setType", {std::string("text/plain")});
    auto activity = ref(m_java.get_static_field(player, names::player_activity_field));
    // Wraps the intent in a new one that carries the title; nothing is shared until startActivity
    // gets the chooser.
    auto chooser = ref(m_java.call_static(intent_class, "createChooser", {intent, std::string("Share")}));
    EXPECT_FALSE(m_events.has("share"));
    m_java.call_method(activity, "startActivity", {chooser});

    EXPECT_EQ(m_events.values("share"), std::vector<std::string>{"market://details?id=x.y"});
    EXPECT_EQ(m_java.intent_value(intent, "action"), "android.intent.action.SEND");
    // Extras are read back by their full key, which is the value behind the field EXTRA_TEXT,
    // while action and type have short names of their own.
    EXPECT_EQ(m_java.intent_value(intent, "android.intent.extra.TEXT"), "market://details?id=x.y");
    EXPECT_EQ(m_java.intent_value(intent, "type"), "text/plain");
    EXPECT_EQ(m_java.intent_value(chooser, "android.intent.extra.TITLE"), "Share");
    EXPECT_EQ(m_java.lookups(names::intent_class), 1u);
    EXPECT_EQ(m_java.lookups(names::player_class), 1u);

    // Every call with its arguments, in order.
    std::vector<std::string> calls;
    // Each call becomes kind, space, member. A class lookup has no member, which is why its
    // expected text ends in a space.
    for (const auto& call : m_java.calls())
        calls.push_back(call.kind + " " + call.member);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"find ", "find ", "new <init>", "field ACTION_SEND", "method setAction",
                                        "field EXTRA_TEXT", "method putExtra", "method setType",
                                        "field currentActivity", "static createChooser", "method startActivity"}));
    auto chooser_calls = m_java.calls_of("createChooser");
    ASSERT_EQ(chooser_calls.size(), 1u);
    EXPECT_EQ(chooser_calls[0].args.size(), 2u);
    EXPECT_EQ(std::get<JavaRef>(chooser_calls[0].args[0]), intent);
    EXPECT_EQ(std::get<std::string>(chooser_calls[0].args[1]), "Share");
}

// The share service the front chose; it notes whether the share was on record when it came.
class NotingShare final : public platform::Share {
public:
    explicit NotingShare(const host::HostEvents& events) : m_events(events) {}
    // Asks for the event at the moment of the call, so the flag is true only when the share was
    // recorded before it was handed over.
    void share_text(std::string_view text) override { shared.emplace_back(text, m_events.has("share", text)); }
    std::vector<std::pair<std::string, bool>> shared;

private:
    const host::HostEvents& m_events;
};

TEST_F(JavaEmulatorTest, AStartedShareSheetHandsItsTextToTheShareServiceOnceRecorded)
{
    NotingShare share(m_events);
    // The emulator gets a plain pointer to a local object, so the test takes it back before the
    // end; m_java belongs to the fixture and outlives share.
    m_java.set_share(&share);
    auto intent_class = m_java.find_class(names::intent_class);
    auto player = m_java.find_class(names::player_class);
    auto activity = ref(m_java.get_static_field(player, names::player_activity_field));
    // Sets action and text but no type, so a share does not depend on setType having been called.
    auto send = [&](const std::string& link) {
        auto intent = m_java.new_object(intent_class, {});
        m_java.call_method(intent, "setAction", {m_java.get_static_field(intent_class, "ACTION_SEND")});
        m_java.call_method(intent, "putExtra", {m_java.get_static_field(intent_class, "EXTRA_TEXT"), link});
        return intent;
    };
    // Through a chooser, and a send intent started as it is.
    m_java.call_method(
        activity, "startActivity",
        {ref(m_java.call_static(intent_class, "createChooser", {send("market://a"), std::string("S")}))});
    m_java.call_method(activity, "startActivity", {send("market://b")});
    // An intent that shares nothing reaches no share sheet.
    EXPECT_THROW(m_java.call_method(activity, "startActivity", {m_java.new_object(intent_class, {})}), JavaError);

    EXPECT_EQ(share.shared, (std::vector<std::pair<std::string, bool>>{{"market://a", true}, {"market://b", true}}));
    m_java.set_share(nullptr);
    m_java.call_method(activity, "startActivity", {send("market://c")});
    EXPECT_EQ(share.shared.size(), 2u) << "none chosen: only recorded";
    EXPECT_EQ(m_events.values("share"), (std::vector<std::string>{"market://a", "market://b", "market://c"}));
}

TEST_F(JavaEmulatorTest, TheContentOpenerHandsAnExistingFileToTheOpener)
{
    const std::string path = m_dir / "Better Furniture.mcaddon";
    test::write_file(path, "");
    auto opener = m_java.find_class(names::content_opener_class);
    auto player = m_java.find_class(names::player_class);
    auto activity = ref(m_java.get_static_field(player, names::player_activity_field));
    // The activity reference is a handle of its own and stays usable after the class it was read
    // from is released.
    m_java.release(player);
    m_java.call_static(opener, "OpenContent", {activity, path});
    EXPECT_EQ(m_events.values("open-content"), std::vector<std::string>{path});

    EXPECT_THROW(m_java.call_static(opener, "OpenContent", {activity, m_dir / "missing.mcpack"}), JavaError);
    // The first argument has to be a reference to the activity; a string in its place is refused
    // although the file exists.
    EXPECT_THROW(m_java.call_static(opener, "OpenContent", {std::string("no activity"), path}), JavaError);
    EXPECT_EQ(m_events.count("open-content"), 1u);
}

TEST_F(JavaEmulatorTest, JavaSideFailuresReachTheCallerAsJavaErrors)
{
    const std::string path = m_dir / "a.mcpack";
    test::write_file(path, "x");
    auto opener = m_java.find_class(names::content_opener_class);
    auto player = m_java.find_class(names::player_class);
    auto intent_class = m_java.find_class(names::intent_class);
    auto activity = ref(m_java.get_static_field(player, names::player_activity_field));

    // The text given here comes back as what() of the error.
    m_java.fail_member(names::content_opener_class, "OpenContent", "android side refused");
    try {
        m_java.call_static(opener, "OpenContent", {activity, path});
        FAIL() << "expected a JavaError";
    } catch (const JavaError& e) {
        EXPECT_STREQ(e.what(), "android side refused");
    }
    EXPECT_FALSE(m_events.has("open-content"));
    // The call was still made (and recorded) before it failed.
    EXPECT_EQ(m_java.calls_of("OpenContent").size(), 1u);

    m_java.fail_member(names::player_class, names::player_activity_field);
    EXPECT_THROW(m_java.get_static_field(player, names::player_activity_field), JavaError);

    m_java.set_class_missing(names::content_opener_class);
    EXPECT_THROW(m_java.find_class(names::content_opener_class), JavaError);
    // Lookups count attempts: the one at the top that succeeded and the one just refused.
    EXPECT_EQ(m_java.lookups(names::content_opener_class), 2u);

    // Unknown classes, members and bad arguments fail the same way.
    EXPECT_THROW(m_java.find_class("java.lang.Nothing"), JavaError);
    EXPECT_THROW(m_java.call_static(intent_class, "noSuchMethod", {}), JavaError);
    EXPECT_THROW(m_java.get_static_field(intent_class, "NO_FIELD"), JavaError);
    EXPECT_THROW(m_java.call_static(intent_class, "createChooser", {std::string("not an intent")}), JavaError);
    EXPECT_THROW(m_java.call_method(JavaRef{}, "setAction", {}), JavaError);

    m_java.clear_faults();
    EXPECT_NO_THROW(m_java.find_class(names::content_opener_class));
}

TEST_F(JavaEmulatorTest, HandlesLiveUntilReleasedOnce)
{
    EXPECT_EQ(m_java.live_handles(), 0u);
    auto intent_class = m_java.find_class(names::intent_class);
    auto intent = m_java.new_object(intent_class, {});
    auto same = ref(m_java.call_method(intent, "setType", {std::string("text/plain")}));
    EXPECT_NE(same, intent); // a new reference to the same object
    EXPECT_EQ(m_java.intent_value(same, "type"), "text/plain");
    // One for the class, one for the intent and one for the reference setType returned.
    EXPECT_EQ(m_java.live_handles(), 3u);
    m_java.release(intent);
    // The object lives on as long as one reference to it is left.
    EXPECT_EQ(m_java.intent_value(same, "type"), "text/plain");
    m_java.release(same);
    m_java.release(intent_class);
    EXPECT_EQ(m_java.live_handles(), 0u);
    EXPECT_EQ(m_java.bad_releases(), 0u);
    m_java.release(intent);
    m_java.release(JavaRef{});
    // Of the two releases just made, the repeated one counts as bad and the null one does not.
    EXPECT_EQ(m_java.bad_releases(), 1u);
    EXPECT_THROW(m_java.call_method(intent, "setType", {std::string("x")}), JavaError);
}

TEST(Opener, BothModesRecordWhatWasOpenedAndSystemStartsTheProgram)
{
    host::HostEvents events;
    host::Opener record(host::OpenerMode::record, events);
    record.open_url("https://example.org/policy");
    record.open_content("/data/a b.mcpack");
    EXPECT_TRUE(record.launched().empty());

    host::Opener system(host::OpenerMode::system, events);
    // true is the standard command that does nothing and succeeds, so a real start has no visible
    // effect.
    system.set_program("true");
    system.open_url("https://example.org/a;b $(x)");
    ASSERT_EQ(system.launched().size(), 1u);
    // One argument, exactly as given: no shell in between.
    EXPECT_EQ(system.launched()[0], (std::vector<std::string>{"true", "https://example.org/a;b $(x)"}));
    // An argument the program would take for an option is not passed.
    system.open_url("--help");
    EXPECT_EQ(system.launched().size(), 1u);

    // The refused option is recorded as well: the event notes the request, not the start.
    EXPECT_EQ(events.values("open-url"),
              (std::vector<std::string>{"https://example.org/policy", "https://example.org/a;b $(x)", "--help"}));
    EXPECT_EQ(events.values("open-content"), std::vector<std::string>{"/data/a b.mcpack"});
}

// The program ignores SIGXFSZ for its own writes; the opener it starts must
// not inherit that, or a child past a file-size limit would go on writing.
TEST(Opener, TheStartedProgramHasTheDefaultFileSizeSignal)
{
    test::TempDir dir;
    const auto script = dir.path() / "opener.sh";
    // $1 is the path handed to the opener. The report is written under another name and then
    // renamed, so the polling below cannot find it half written. The stream is a temporary and
    // closes at the end of the statement; a script still open for writing could not be started.
    std::ofstream(script) << "#!/bin/sh\ngrep SigIgn /proc/$$/status > \"$1.part\" && mv \"$1.part\" \"$1\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const auto report = dir.path() / "signals";

    // An ignored signal stays ignored across exec, unlike a handler, so the opener has to reset it
    // for the child. The old setting returns right after the start, because it applies to the
    // whole test process.
    auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
    host::HostEvents events;
    host::Opener system(host::OpenerMode::system, events);
    system.set_program(script.string());
    system.open_content(report.string());
    std::signal(SIGXFSZ, old_handler);

    // At most 500 waits of 10 ms, about 5 seconds, and less as soon as the report appears.
    for (int i = 0; i < 500 && !std::filesystem::exists(report); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(report);
    std::string key;
    std::string mask;
    in >> key >> mask;
    ASSERT_EQ(key, "SigIgn:") << "the started program wrote no report";
    // The mask is hexadecimal with signal n at bit n - 1. Where SIGXFSZ is 25, that is bit 24,
    // value 0x1000000, and it has to be clear.
    const unsigned long long ignored = std::stoull(mask, nullptr, 16);
    EXPECT_EQ(ignored & (1ULL << (SIGXFSZ - 1)), 0u) << "SigIgn " << mask;
}

// Where nothing opens a market:// address or a pack file, the desktop's
// opener exits non-zero: that is one line naming what was not opened, from
// a frame after it ended; an opener that worked adds none. The opener is
// the one on PATH, a script standing in for xdg-open.
TEST(Opener, AnOpenerThatFailsIsOneLineNamingWhatNothingOpens)
{
    // body is the script's own command; a null line means no warning is expected.
    struct Case {
        const char* body;
        const char* line;
    };
    const Case cases[] = {
        {"exit 3", "nothing opens market://details?id=org.example.app: xdg-open exited with status 3"},
        {"kill -9 $$", "nothing opens market://details?id=org.example.app: xdg-open ended by signal 9"},
        {"exit 0", nullptr},
    };
    test::TempDir dir;
    // Copied into a string because setenv may invalidate the pointer getenv returned. The new
    // folder goes in front, so its xdg-open is found before an installed one.
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (dir.path().string() + ":" + old_path).c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto script = dir.path() / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n" << c.body << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);

        runtime_test::CaptureLog log;
        host::HostEvents events;
        host::Opener opener(host::OpenerMode::system, events);
        opener.open_url("market://details?id=org.example.app");
        ASSERT_EQ(opener.launched().size(), 1u);
        EXPECT_TRUE(log.lines.empty()) << "nothing is known before it ended";
        EXPECT_FALSE(opener.next_need().idle()) << "the frame loop comes back to look";
        // deliver is what looks at the child: it notices the end, writes the warning if there is
        // one and drops the watch, after which next_need turns idle. 500 rounds of 10 ms bound the
        // wait.
        for (int i = 0; i < 500 && !opener.next_need().idle(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            opener.deliver(0);
        }
        EXPECT_TRUE(opener.next_need().idle()) << "the ended opener is no longer watched";
        if (c.line) {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_EQ(log.lines[0].level, platform::LogLevel::warning);
            EXPECT_EQ(log.lines[0].text, c.line);
        } else {
            EXPECT_TRUE(log.lines.empty()) << log.lines[0].text;
        }
        opener.deliver(0);
        EXPECT_EQ(log.lines.size(), c.line ? 1u : 0u) << "said once";
    }
    ::setenv("PATH", old_path.c_str(), 1);
}

} // namespace
