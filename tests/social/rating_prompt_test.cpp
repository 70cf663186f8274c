// The rating prompt: star marks, the close and store buttons, closing the
// prompt with or without its backdrop, and the store page address.
#include "host/host.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Both star components share the prompt's buttons; the marks start shown so
// that the first run of Stars is seen hiding them.
constexpr const char* kPrompt = R"({"name": "prompt", "children": [
  {"name": "grey", "image": {}},
  {"name": "rat", "shown": false, "image": {}},
  {"name": "opener", "components": [{"type": "Rat", "fields": {"rat": "prompt/rat"}}]},
  {"name": "closers", "components": [
     {"type": "CloseRat", "fields": {"rat": "prompt/rat", "grey": "prompt/grey"}},
     {"type": "CloseRatImage", "fields": {"rat": "prompt/rat"}}]},
  {"name": "b1", "button": {}}, {"name": "b2", "button": {}}, {"name": "b3", "button": {}},
  {"name": "b4", "button": {}}, {"name": "b5", "button": {}},
  {"name": "m1", "button": {}}, {"name": "m2", "button": {}}, {"name": "m3", "button": {}},
  {"name": "m4", "button": {}}, {"name": "m5", "button": {}},
  {"name": "close", "button": {}}, {"name": "market", "button": {}},
  {"name": "stars", "components": [
     {"type": "Stars", "fields": {"button1": "prompt/b1", "button2": "prompt/b2", "button3": "prompt/b3",
        "button4": "prompt/b4", "button5": "prompt/b5", "button11": "prompt/m1", "button22": "prompt/m2",
        "button33": "prompt/m3", "button44": "prompt/m4", "button55": "prompt/m5",
        "close": "prompt/close", "market": "prompt/market"}},
     {"type": "starsactive", "fields": {"button1": "prompt/b1", "button2": "prompt/b2", "button3": "prompt/b3",
        "button4": "prompt/b4", "button5": "prompt/b5", "button11": "prompt/m1", "button22": "prompt/m2",
        "button33": "prompt/m3", "button44": "prompt/m4", "button55": "prompt/m5",
        "close": "prompt/close", "market": "prompt/market"}}]}
]})";

// Gives each test its own host with the prompt scene loaded and one frame run; the helpers take
// node names without the leading "prompt/".
class RatingPrompt : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed load is fatal here, so GoogleTest skips the test body and the helpers do not
        // look up nodes in a scene that did not load.
        ASSERT_TRUE(host.load(kPrompt)) << host.log_text();
        // By the end of this frame the components have had their first run: Rat has shown rat and
        // the marks are hidden, although kPrompt declares both the other way round.
        host.frames(1);
    }

    bool shown(const std::string& name) { return host.runtime().find_node("prompt/" + name)->shown_self(); }
    void set_shown(const std::string& name, bool on) { host.runtime().find_node("prompt/" + name)->set_shown(on); }

    // Calls an operation by its registered name, as a scene button would.
    void call(const std::string& node, const std::string& type, const std::string& op)
    {
        // ASSERT_NE returns from this function only, so the function must return void, and a
        // failure here marks the test as failed without ending its body.
        auto target = host.runtime().find_node("prompt/" + node);
        ASSERT_NE(target, nullptr);
        const auto* info = host.registry().find(type);
        ASSERT_NE(info, nullptr) << type;
        const auto* operation = info->operation(op);
        ASSERT_NE(operation, nullptr) << type << "." << op;
        for (const auto& component : target->components())
            if (component->type_name() == type) {
                operation->call(*component, {});
                return;
            }
        FAIL() << "no " << type << " on " << node;
    }

    // "11000 close": marks 1 to 5, then which action button is shown.
    std::string state()
    {
        // After Market1 from the first state the text is "11110 market". With both action buttons
        // shown it would end in " close market", so a button left on by mistake shows in the
        // comparison.
        std::string out;
        for (int i = 1; i <= 5; ++i)
            out += shown("m" + std::to_string(i)) ? '1' : '0';
        out += shown("close") ? " close" : "";
        out += shown("market") ? " market" : "";
        return out;
    }

    TestHost host;
};

TEST_F(RatingPrompt, StartsWithNoMarkAndNeitherActionButton)
{
    EXPECT_EQ(state(), "00000");
    for (const char* star : {"b1", "b2", "b3", "b4", "b5"})
        EXPECT_TRUE(shown(star)) << star;
    EXPECT_TRUE(shown("rat")) << "Rat opens the prompt when it first runs";
    EXPECT_TRUE(shown("grey"));
}

TEST_F(RatingPrompt, EachStarHandlerSetsTheMarksAndTheActionButtonOfItsRating)
{
    // Marks per handler: '1' shown, '0' hidden, '-' left as it was.
    struct Case {
        const char* type;
        const char* op;
        const char* marks;
        const char* action;
    };
    // The Stars rows leave higher marks alone, while the starsactive rows fix all five.
    const Case cases[] = {
        {"Stars", "Close1", "1----", "close"},          {"Stars", "Close2", "11---", "close"},
        {"Stars", "Close3", "111--", "close"},          {"Stars", "Market1", "1111-", "market"},
        {"Stars", "Market2", "11111", "market"},        {"starsactive", "Close11", "10000", "close"},
        {"starsactive", "Close22", "11000", "close"},   {"starsactive", "Close33", "11100", "close"},
        {"starsactive", "Market11", "11110", "market"}, {"starsactive", "Market22", "11111", "market"},
    };
    for (const auto& c : cases) {
        // From everything hidden and from everything shown, so that a mark
        // left alone and a mark set are told apart.
        for (bool before : {false, true}) {
            SCOPED_TRACE(std::string(c.type) + "." + c.op + (before ? " from all shown" : " from all hidden"));
            for (const char* name : {"m1", "m2", "m3", "m4", "m5", "close", "market"})
                set_shown(name, before);
            call("stars", c.type, c.op);
            std::string expected;
            // For Close2, "11---", starting hidden gives "11000 close" and starting shown gives
            // "11111 close".
            for (int i = 0; i < 5; ++i)
                expected += c.marks[i] == '-' ? (before ? '1' : '0') : c.marks[i];
            // Just one action button may remain, so from the all-shown start the handler must also
            // hide the other one.
            expected += std::string(" ") + c.action;
            EXPECT_EQ(state(), expected);
        }
    }
}

TEST_F(RatingPrompt, AdditiveHandlersNeverHideAMarkButExactOnesDo)
{
    call("stars", "Stars", "Market2");
    call("stars", "Stars", "Close1");
    // Close1 touches the first mark alone, so the five marks from Market2 stay while the action
    // button changes from market to close.
    EXPECT_EQ(state(), "11111 close");

    // Puts the market button back, so that Close22 has to switch the action button as well as hide
    // marks 3 to 5.
    call("stars", "Stars", "Market2");
    call("stars", "starsactive", "Close22");
    EXPECT_EQ(state(), "11000 close");
}

TEST_F(RatingPrompt, CloseRateHidesThePromptAndOnlyCloseRatAlsoTheBackdrop)
{
    call("closers", "CloseRatImage", "CloseRate");
    EXPECT_FALSE(shown("rat"));
    // In kPrompt CloseRatImage is given no grey field, so the backdrop stays.
    EXPECT_TRUE(shown("grey"));

    // Shown again so that the second hiding is CloseRat's own work; grey is still shown from the
    // first half.
    set_shown("rat", true);
    call("closers", "CloseRat", "CloseRate");
    EXPECT_FALSE(shown("rat"));
    EXPECT_FALSE(shown("grey"));
}

TEST_F(RatingPrompt, OpenGoesToTheStorePageAndLeavesThePromptOpen)
{
    // The fixture sets no package identifier, so the expected address is built from the one the
    // host reports.
    const std::string address = "market://details?id=" + host.host().app().package_id();
    call("closers", "CloseRat", "Open");
    call("closers", "CloseRatImage", "Open");
    // Both components record the same address, so one count of two covers both calls.
    EXPECT_EQ(host.events().count("open-url", address), 2u) << host.events().text();
    EXPECT_TRUE(shown("rat"));
    EXPECT_TRUE(shown("grey"));
}

TEST(RatingPromptStore, StoreAddressIsBuiltFromTheReportedPackageIdentifier)
{
    TestHostOptions options;
    options.package_id = "com.example.app";
    TestHost app(options);
    ASSERT_TRUE(app.load(R"({"name": "p", "children": [
        {"name": "rat", "image": {}},
        {"name": "open", "button": {"calls": [{"path": "p", "type": "CloseRatImage", "op": "Open"}]}}],
      "components": [{"type": "CloseRatImage", "fields": {"rat": "p/rat"}}]})"));
    app.frames(1);
    // Goes through the button's call list, unlike call(), so the path, type and op in the scene
    // are exercised too.
    app.click("p/open");
    // Comparing the whole list also proves that one press opens one address.
    EXPECT_EQ(app.events().values("open-url"), std::vector<std::string>{"market://details?id=com.example.app"});
}

} // namespace
