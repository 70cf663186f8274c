// The share button through the Java bridge, and the privacy-policy link.
#include "catalog/quorbelinth.h"
#include "host/host.h"
#include "platform/java.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

// Both components sit on the root, so each button's call names the path links and picks its target
// by type and op.
constexpr const char* kLinks = R"({"name": "links",
  "components": [{"type": "Share"}, {"type": "OpenPolicy"}],
  "children": [
    {"name": "share", "button": {"calls": [{"path": "links", "type": "Share", "op": "OnShareClicked"}]}},
    {"name": "policy", "button": {"calls": [{"path": "links", "type": "OpenPolicy", "op": "Click"}]}}]})";

// A host whose app reports the package identifier com.example.app.
class ShareLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.load(kLinks));
        app.frames(1);
    }

    void click(const char* path) { app.click(path); }
    host::JavaEmulator& java() { return app.host().java(); }
    std::string log_text() const { return app.log_text(); }

    // Static because it runs in the initialiser of app, while the fixture is still being
    // constructed.
    static TestHostOptions options()
    {
        TestHostOptions o;
        o.package_id = "com.example.app";
        return o;
    }
    TestHost app{options()};
};

// These names come from the platform and the emulator rather than being typed here, so the tests
// compare against the same constants.
const std::string kIntent(platform::java_names::intent_class);
const std::string kPlayer(platform::java_names::player_class);
const std::string kActivityField(platform::java_names::player_activity_field);
const std::string kActivity(host::JavaEmulator::activity_class);

TEST_F(ShareLinks, ShareSendsTheStoreLinkThroughAChooserInOrder)
{
    click("links/share");

    struct Step {
        std::string kind, class_name, member;
    };
    // The index of a row is used again below: 2 makes the intent, 4 sets the action, 6 adds the
    // text, 7 sets the type and 9 builds the chooser.
    const Step expected[] = {
        {"find", kIntent, ""},
        {"find", kPlayer, ""},
        {"new", kIntent, "<init>"},
        {"field", kIntent, "ACTION_SEND"},
        {"method", kIntent, "setAction"},
        {"field", kIntent, "EXTRA_TEXT"},
        {"method", kIntent, "putExtra"},
        {"method", kIntent, "setType"},
        {"field", kPlayer, kActivityField},
        {"static", kIntent, "createChooser"},
        {"method", kActivity, "startActivity"},
    };
    const auto& calls = java().calls();
    // Fatal on purpose: the loop and the checks after it index both lists by position.
    ASSERT_EQ(calls.size(), std::size(expected)) << log_text();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(calls[i].text());
        EXPECT_EQ(calls[i].kind, expected[i].kind);
        EXPECT_EQ(calls[i].class_name, expected[i].class_name);
        EXPECT_EQ(calls[i].member, expected[i].member);
    }

    using platform::JavaValue;
    EXPECT_TRUE(calls[2].args.empty()) << "the intent is made without constructor arguments";
    // Row 3 read ACTION_SEND, and setAction receives the value of that field, not its name;
    // putExtra does the same with EXTRA_TEXT.
    EXPECT_EQ(calls[4].args, (std::vector<JavaValue>{std::string("android.intent.action.SEND")}));
    EXPECT_EQ(calls[6].args, (std::vector<JavaValue>{std::string("android.intent.extra.TEXT"),
                                                     std::string("market://details?id=com.example.app")}));
    EXPECT_EQ(calls[7].args, (std::vector<JavaValue>{std::string("text/plain")}));
    ASSERT_EQ(calls[9].args.size(), 2u);
    // The first argument is the intent's handle, whose value the test does not fix; the second is
    // the chooser's title.
    EXPECT_TRUE(std::holds_alternative<platform::JavaRef>(calls[9].args[0]));
    EXPECT_EQ(calls[9].args[1], JavaValue(std::string("Share")));

    EXPECT_EQ(app.events().values("share"), std::vector<std::string>{"market://details?id=com.example.app"});
    EXPECT_EQ(java().live_handles(), 0u) << "every handle of the press is released";
    EXPECT_EQ(java().bad_releases(), 0u);
}

TEST_F(ShareLinks, EachPressBuildsAFreshIntentAndChooser)
{
    click("links/share");
    click("links/share");
    ASSERT_EQ(java().calls_of("<init>").size(), 2u);
    auto choosers = java().calls_of("createChooser");
    ASSERT_EQ(choosers.size(), 2u);
    // Different handles mean that the second chooser got a new intent rather than the first one
    // again.
    EXPECT_NE(std::get<platform::JavaRef>(choosers[0].args[0]), std::get<platform::JavaRef>(choosers[1].args[0]));
    EXPECT_EQ(app.events().count("share", "market://details?id=com.example.app"), 2u);
    // The class is looked up once per press, so no lookup is saved for the next one.
    EXPECT_EQ(java().lookups(kIntent), 2u);
    EXPECT_EQ(java().live_handles(), 0u);
    EXPECT_EQ(java().bad_releases(), 0u);
}

TEST_F(ShareLinks, FailureOnTheJavaSideIsOneErrorLineAndLeavesNoHandleBehind)
{
    // createChooser comes after the intent has been made and filled, so handles are already open
    // when it fails and the failure path has to release them.
    java().fail_member(kIntent, "createChooser", "chooser refused");
    click("links/share");
    EXPECT_FALSE(app.events().has("share"));
    // startActivity follows createChooser, so the press must stop at the failure.
    EXPECT_TRUE(java().calls_of("startActivity").empty());
    std::size_t errors = 0;
    // Every error line in the log counts, so an unrelated error would fail the test too.
    for (const auto& line : app.host().log().lines())
        if (line.level == platform::LogLevel::error)
            ++errors;
    EXPECT_EQ(errors, 1u) << log_text();
    EXPECT_NE(log_text().find("chooser refused"), std::string::npos) << log_text();
    EXPECT_EQ(java().live_handles(), 0u);
    EXPECT_EQ(java().bad_releases(), 0u);

    // The next press starts from scratch and goes through.
    java().clear_faults();
    click("links/share");
    EXPECT_TRUE(app.events().has("share", "market://details?id=com.example.app"));
    EXPECT_EQ(java().live_handles(), 0u);
}

TEST_F(ShareLinks, PolicyLinkOpensTheCataloguePolicyAddress)
{
    click("links/policy");
    const std::string& address = quorbelinth::get("privacyPolicyURL");
    // An empty catalogue entry could otherwise match an equally empty recorded address.
    EXPECT_FALSE(address.empty());
    EXPECT_EQ(app.events().values("open-url"), std::vector<std::string>{address});
    EXPECT_TRUE(java().calls().empty()) << "the policy link does not use the Java bridge";
}

} // namespace
