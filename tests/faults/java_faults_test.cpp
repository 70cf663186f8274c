// Faults on the Java side of sharing: each class it looks up missing and
// each member it uses failing in turn. A failed press is one error line, hands
// nothing to the share sheet, leaves no Java handle behind, and the next
// press after the fault is gone shares as usual. (The content opener's faults
// are met through the export, in export_faults_test.cpp.)
#include "host/services/java_emulator.h"
#include "support/app_statics.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::LogLevel;

constexpr const char* share_scene = R"({"name": "main", "components": [{"type": "Share"}],
  "children": [{"name": "share", "button": {"calls": [{"path": "main", "type": "Share", "op": "OnShareClicked"}]}}]})";

struct JavaFault {
    const char* what;
    std::string class_name;
    // Empty: the class itself is missing.
    std::string member;
};

TEST(ShareFaults, EachMissingClassOrFailingMemberFailsOnePressCleanly)
{
    const std::string intent(platform::java_names::intent_class);
    const std::string player(platform::java_names::player_class);
    const std::string activity(host::JavaEmulator::activity_class);
    const JavaFault faults[] = {
        {"the intent class missing", intent, ""},
        {"the player class missing", player, ""},
        {"ACTION_SEND unreadable", intent, "ACTION_SEND"},
        {"setAction failing", intent, "setAction"},
        {"putExtra failing", intent, "putExtra"},
        {"the current activity unreadable", player, std::string(platform::java_names::player_activity_field)},
        {"createChooser failing", intent, "createChooser"},
        {"startActivity failing", activity, "startActivity"},
    };

    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.what);
        const AppStatics statics;
        TestHost t;
        ASSERT_TRUE(t.load(share_scene)) << t.log_text();
        t.frames(1);
        auto& java = t.host().java();
        std::string expected = "Share.OnShareClicked failed at main: ";
        if (fault.member.empty()) {
            java.set_class_missing(fault.class_name);
            expected += "java.lang.ClassNotFoundException: " + fault.class_name;
        } else {
            java.fail_member(fault.class_name, fault.member, "java.lang.RuntimeException: " + fault.member);
            expected += "java.lang.RuntimeException: " + fault.member;
        }

        t.click("main/share");
        t.frames(1);
        ASSERT_EQ(t.lines().size(), 1u) << t.log_text();
        EXPECT_EQ(t.lines()[0].level, LogLevel::error);
        EXPECT_EQ(t.lines()[0].text, expected);
        EXPECT_FALSE(t.events().has("share")) << t.events().text();
        EXPECT_EQ(java.live_handles(), 0u) << "a handle of the failed press was kept";
        EXPECT_EQ(java.bad_releases(), 0u);

        java.clear_faults();
        t.click("main/share");
        t.frames(1);
        EXPECT_TRUE(t.events().has("share")) << t.log_text() << t.events().text();
        EXPECT_EQ(java.live_handles(), 0u);
    }
}

} // namespace
