// The ad controller on the real host with the simulated network: start-up,
// the availability rules, every event handler's line, reload and list, pause
// forwarding and teardown.
#include "ads/is_controller.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using Tarnowick::Ads::ISController;

namespace {

// The smallest scene with a controller: one node, whose name "main" is what isc() and keep() look
// up.
constexpr const char* kScene = R"({"name": "main", "components": [{"type": "Tarnowick::Ads::ISController"}]})";

// What the lists saw: the list's name, with the number of log lines and of
// interstitial load requests at the moment it was raised.
struct Raised {
    // The two counts are snapshots taken inside the callback. Compared with counts taken before
    // the event, they show whether the log line and the load request came ahead of the list.
    std::string list;
    std::size_t lines;
    std::size_t loads;
};
std::vector<Raised> g_raised;
// on_list is bound as a plain function and carries no state, so it reaches the current host
// through this pointer. A test that replaces its host must set it again.
TestHost* g_host = nullptr;

// Each N gives a separate function, because bind takes its target as a template argument. N
// indexes `names`, so the order there must match the numbers used in subscribe_all: 0 is
// InterstitialShowFailed, 6 is RewardedClosed.
template <int N>
void on_list()
{
    static const char* const names[] = {"InterstitialShowFailed", "InterstitialClosed", "InterstitialOpened",
                                        "RewardedShown",          "RewardedShowFailed", "RewardedCompleted",
                                        "RewardedClosed"};
    g_raised.push_back({names[N], g_host->lines().size(), g_host->events().count("ad-load", "interstitial")});
}

void subscribe_all(ISController& c)
{
    // Takes the list by value, appends and hands it back for the setter, so entries already in the
    // list are kept.
    auto add = [](platform::ActionList list, const platform::Action& a) {
        list += a;
        return list;
    };
    c.set_InterstitialShowFailed(add(c.InterstitialShowFailed(), platform::Action::bind<&on_list<0>>()));
    c.set_InterstitialClosed(add(c.InterstitialClosed(), platform::Action::bind<&on_list<1>>()));
    c.set_InterstitialOpened(add(c.InterstitialOpened(), platform::Action::bind<&on_list<2>>()));
    c.set_RewardedShown(add(c.RewardedShown(), platform::Action::bind<&on_list<3>>()));
    c.set_RewardedShowFailed(add(c.RewardedShowFailed(), platform::Action::bind<&on_list<4>>()));
    c.set_RewardedCompleted(add(c.RewardedCompleted(), platform::Action::bind<&on_list<5>>()));
    c.set_RewardedClosed(add(c.RewardedClosed(), platform::Action::bind<&on_list<6>>()));
}

class AdController : public ::testing::Test {
public:
    // `h` has its initializer in the class and is already built when this body runs. The records
    // are global and outlive a test, so they are emptied here.
    AdController()
    {
        g_raised.clear();
        g_host = h.get();
    }
    // Runs before `h` is destroyed, so the global pointer never outlasts its host.
    ~AdController() override { g_host = nullptr; }

    void load(const char* scene = kScene) { ASSERT_TRUE(h->load(scene)) << h->log_text(); }
    // Looks the component up on each call, so after a second load() it gives the new scene's
    // controller. It needs a loaded scene with "main" in it.
    ISController& isc() { return *h->runtime().find_component<ISController>("main"); }
    // Keeps the component alive past its scene.
    std::shared_ptr<ISController> keep()
    {
        // The cast shared pointer shares ownership with the scene's own, which is what keeps the
        // component alive after the scene is replaced.
        for (const auto& c : h->runtime().find_node("main")->components())
            if (auto typed = std::dynamic_pointer_cast<ISController>(c))
                return typed;
        return nullptr;
    }
    // Counts from the creation of the host, not from the last call; tests that need a difference
    // take the count before and after.
    std::size_t loads(const char* kind) { return h->events().count("ad-load", kind); }
    platform::AdEvents& net() { return h->host().ads().events(); }

    std::unique_ptr<TestHost> h = std::make_unique<TestHost>();
};

TEST_F(AdController, InitializeStartsTheNetworkAndSubscribes22Handlers)
{
    load();
    EXPECT_EQ(net().subscription_count(), 0u) << "nothing is subscribed before Initialize";
    // The flag starts out true and Initialize lowers it, as the last check of this block shows.
    EXPECT_TRUE(isc()._isAvaibleInterstitial);
    isc().Initialize();
    EXPECT_EQ(net().subscription_count(), 22u);
    // The scene gives no key and the host has default options, so this is the key used when nobody
    // sets one.
    EXPECT_EQ(h->events().values("ad-init"), std::vector<std::string>{"7f3ce9a41"});
    EXPECT_EQ(loads("banner"), 1u);
    EXPECT_EQ(h->host().ads().banner_position(), platform::BannerPosition::top);
    EXPECT_EQ(loads("interstitial"), 1u);
    EXPECT_EQ(loads("rewarded"), 0u) << "the set-up asks for no video";
    EXPECT_FALSE(isc()._isAvaibleInterstitial);

    // The banner answer was requested before its handlers existed; it still arrives.
    h->frames(2);
    // The answer to the load made in Initialize comes only once frames run. The whole record is
    // compared, so a change in its text form or in the simulated values shows up here.
    EXPECT_TRUE(
        h->logged("Banner is loaded {adUnit: banner, network: simulated, placement: DefaultBanner, "
                  "revenue: 0.0015}"))
        << h->log_text();
    EXPECT_TRUE(h->logged("SDK initialized"));
    // One request came from Initialize itself and the second from the handler of the network's
    // start, hence two.
    EXPECT_EQ(loads("interstitial"), 2u) << "the network's start asks for one more";
}

TEST_F(AdController, TheApplicationKeyIsASetting)
{
    TestHostOptions options;
    options.ad_key = "0a1b2c3d4";
    // Destroys the old host before the new one is built; assignment alone would construct the
    // second while the first still lived.
    h.reset();
    h = std::make_unique<TestHost>(options);
    g_host = h.get();
    load();
    isc().Initialize();
    EXPECT_EQ(h->events().values("ad-init"), std::vector<std::string>{"0a1b2c3d4"});

    // The second half goes back to default options, so the key can only come from the scene's
    // "appKey" field.
    h.reset();
    h = std::make_unique<TestHost>();
    g_host = h.get();
    load(
        R"({"name": "main", "components": [{"type": "Tarnowick::Ads::ISController", "fields": {"appKey": "fff000111"}}]})");
    isc().Initialize();
    EXPECT_EQ(h->events().values("ad-init"), std::vector<std::string>{"fff000111"});
}

TEST_F(AdController, AvailabilityFlagDecidesWhetherTheNetworkIsAsked)
{
    load();
    isc().Initialize();
    h->frames(2);
    // Without this the next check would prove little: the network does hold an interstitial, so a
    // "not ready" answer must come from the controller's flag.
    ASSERT_TRUE(h->host().ads().is_interstitial_ready());

    // After start-up: never ready, always a load request.
    EXPECT_FALSE(isc().IsReadyInterstitial());
    std::size_t before = loads("interstitial");
    isc().LoadInterstitial();
    EXPECT_EQ(loads("interstitial"), before + 1);

    // While the flag holds, a ready interstitial is reported and spares the request.
    isc()._isAvaibleInterstitial = true;
    EXPECT_TRUE(isc().IsReadyInterstitial());
    before = loads("interstitial");
    isc().LoadInterstitial();
    EXPECT_EQ(loads("interstitial"), before);

    // Nothing has been shown, yet the controller reports not ready again, because lowering the
    // flag is enough.
    isc().RestartInterstitialInterval();
    EXPECT_FALSE(isc()._isAvaibleInterstitial);
    EXPECT_FALSE(isc().IsReadyInterstitial());
}

TEST_F(AdController, ASetUpMeetingAReadyInterstitialAsksForNone)
{
    load();
    isc().Initialize();
    h->frames(2);
    ASSERT_TRUE(h->host().ads().is_interstitial_ready());
    // The scene is opened again; the network still holds its interstitial.
    load();
    // Taken after the second load() and before the second Initialize, so only requests made by the
    // new controller's set-up can change it.
    const std::size_t before = loads("interstitial");
    isc().Initialize();
    EXPECT_EQ(loads("interstitial"), before);
    // The flag goes down here as well, though this time no request was made.
    EXPECT_FALSE(isc()._isAvaibleInterstitial);
}

TEST_F(AdController, ShowAndLoadAskTheNetworkWithoutChecks)
{
    load();
    isc().Initialize();
    // No frame has run since Initialize, so its load is still unanswered; the show request must
    // reach the network all the same.
    isc().ShowInterstitial(); // nothing loaded yet
    EXPECT_EQ(h->events().count("ad-show", "interstitial"), 1u);
    EXPECT_TRUE(h->logged("Show Interstitial"));

    // Counted after "Show Interstitial" was logged, so the comparison below concerns ShowRewarded
    // alone.
    const std::size_t lines = h->lines().size();
    isc().ShowRewarded(); // no video available
    EXPECT_EQ(h->events().count("ad-show", "rewarded"), 1u);
    EXPECT_EQ(h->lines().size(), lines) << "no log line of its own";
    EXPECT_FALSE(isc().IsReadyRewarded());

    h->frames(3);
    isc().LoadRewarded();
    EXPECT_EQ(loads("rewarded"), 1u);
    // The video becomes available only as frames run, so readiness is checked after them.
    h->frames(2);
    EXPECT_TRUE(isc().IsReadyRewarded());
    // Unlike LoadInterstitial, this needs no flag raised first: an available video alone spares
    // the request.
    isc().LoadRewarded();
    EXPECT_EQ(loads("rewarded"), 1u) << "an available video is not loaded again";

    isc().ShowBanner();
    EXPECT_TRUE(h->events().has("banner-shown"));
    isc().HideBanner();
    EXPECT_TRUE(h->events().has("banner-hidden"));
}

// Each handler writes its line first, then asks for a load where it should,
// and raises its list last.
TEST_F(AdController, EachEventLogsItsLineThenReloadsThenRaisesItsList)
{
    struct Case {
        // Names the row in failure messages only; nothing is looked up by it.
        const char* event;
        std::function<void(platform::AdEvents&)> raise;
        // An event raised with a null record still logs its line, with nothing where the record's
        // text would stand. Those expected lines therefore end in a space, which must not be
        // trimmed.
        const char* line; // nullptr: no line
        platform::LogLevel level;
        // Interstitial load requests the handler is expected to make; it is zero for every banner
        // and rewarded row.
        std::size_t reloads;
        const char* list; // nullptr: none
    };
    using L = platform::LogLevel;
    // Static storage lets the lambdas in the table use these records with an empty capture list.
    static const platform::AdInfo info{"banner", "net", "Home", 0.5};
    static const platform::AdError error{509, "No fill"};
    static const platform::AdPlacement placement{"Coins", 5, "Home"};
    const std::string info_text = info.text();
    // The table keeps only the c_str() of these strings, so they must be named variables that live
    // as long as `cases`; a temporary would leave the pointer dangling.
    const std::string banner_loaded = "Banner is loaded " + info_text;
    const std::string rewarded_failed = "Rewarded is failed to show because of " + error.text();
    // clang-format off
    const Case cases[] = {
        {"banner loaded", [](auto& e) { e.banner_loaded.raise(&info); }, banner_loaded.c_str(), L::message, 0, nullptr},
        {"banner loaded, no record", [](auto& e) { e.banner_loaded.raise(nullptr); }, "Banner is loaded ", L::message, 0, nullptr},
        {"banner failed", [](auto& e) { e.banner_failed_to_load.raise(error); }, "Banner is failed to load 509 No fill", L::warning, 0, nullptr},
        {"banner clicked", [](auto& e) { e.banner_clicked.raise(nullptr); }, "Banner is being clicked ", L::message, 0, nullptr},
        {"banner presented", [](auto& e) { e.banner_screen_presented.raise(nullptr); }, "banner screen presented ", L::message, 0, nullptr},
        {"banner dismissed", [](auto& e) { e.banner_screen_dismissed.raise(nullptr); }, "banner screen dismissed ", L::message, 0, nullptr},
        {"banner left", [](auto& e) { e.banner_left_application.raise(nullptr); }, "banner left app ", L::message, 0, nullptr},
        {"interstitial ready", [](auto& e) { e.interstitial_ready.raise(); }, "Interstitial is ready", L::message, 0, nullptr},
        {"interstitial failed to load", [](auto& e) { e.interstitial_failed_to_load.raise(error); }, "Interstitial is failed to load 509 No fill", L::warning, 1, nullptr},
        {"interstitial shown", [](auto& e) { e.interstitial_shown.raise(); }, "Interstitial is shown", L::message, 0, nullptr},
        {"interstitial show failed", [](auto& e) { e.interstitial_show_failed.raise(error); }, "Interstitial is failed to show 509 No fill", L::warning, 1, "InterstitialShowFailed"},
        {"interstitial clicked", [](auto& e) { e.interstitial_clicked.raise(); }, "Interstitial is being clicked", L::message, 0, nullptr},
        {"interstitial opened", [](auto& e) { e.interstitial_opened.raise(); }, "interstitial opened", L::message, 0, "InterstitialOpened"},
        {"interstitial closed", [](auto& e) { e.interstitial_closed.raise(); }, "Interstitial is Closed", L::message, 1, "InterstitialClosed"},
        {"rewarded opened", [](auto& e) { e.rewarded_opened.raise(); }, "Rewarded opened", L::message, 0, nullptr},
        {"rewarded clicked", [](auto& e) { e.rewarded_clicked.raise(&placement); }, "Rewarded clicked", L::message, 0, nullptr},
        {"rewarded closed", [](auto& e) { e.rewarded_closed.raise(); }, "Rewarded closed", L::message, 0, "RewardedClosed"},
        {"rewarded availability", [](auto& e) { e.rewarded_availability_changed.raise(true); }, nullptr, L::message, 0, nullptr},
        {"rewarded started", [](auto& e) { e.rewarded_started.raise(); }, "Rewarded start", L::message, 0, "RewardedShown"},
        {"rewarded ended", [](auto& e) { e.rewarded_ended.raise(); }, "Rewarded is ended", L::message, 0, nullptr},
        {"rewarded granted", [](auto& e) { e.rewarded_rewarded.raise(&placement); }, "Rewarded is completed", L::message, 0, "RewardedCompleted"},
        {"rewarded show failed", [](auto& e) { e.rewarded_show_failed.raise(&error); }, rewarded_failed.c_str(), L::warning, 0, "RewardedShowFailed"},
        {"rewarded show failed, no record", [](auto& e) { e.rewarded_show_failed.raise(nullptr); }, "Rewarded is failed to show because of ", L::warning, 0, "RewardedShowFailed"},
    };
    // clang-format on

    load();
    isc().Initialize();
    h->frames(2);
    // Subscribed once for the whole table; the records, not the subscriptions, are reset for each
    // row.
    subscribe_all(isc());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        g_raised.clear();
        const std::size_t lines_before = h->lines().size();
        const std::size_t loads_before = loads("interstitial");
        // Raises the event directly on the network's event lists. The loop runs no frames, so the
        // differences below belong to this one event.
        c.raise(net());
        const auto all = h->lines();
        // Fatal on purpose: only when exactly one line was added is the last line in the log known
        // to be this event's.
        ASSERT_EQ(all.size() - lines_before, c.line ? 1u : 0u);
        if (c.line) {
            EXPECT_EQ(all.back().text, c.line);
            EXPECT_EQ(all.back().level, c.level);
        }
        EXPECT_EQ(loads("interstitial") - loads_before, c.reloads);
        if (!c.list) {
            EXPECT_TRUE(g_raised.empty());
            // There is no record to look at, and reading g_raised[0] would be out of range.
            continue;
        }
        // Guards the indexing below and also catches a handler that raises a second list or the
        // same one twice.
        ASSERT_EQ(g_raised.size(), 1u);
        EXPECT_EQ(g_raised[0].list, c.list);
        // With 10 lines before the event, the callback must have seen 11; had the list been raised
        // first, it would have seen 10.
        EXPECT_EQ(g_raised[0].lines, lines_before + 1) << "the line comes before the list";
        // Start-up leaves two requests and the two failure rows add one each, so "interstitial
        // closed" starts from four and its list must see five. Rows without a reload must see the
        // count unchanged.
        EXPECT_EQ(g_raised[0].loads, loads_before + c.reloads) << "the reload comes before the list";
    }
}

TEST_F(AdController, HandlersWithoutAnEventOnlyLog)
{
    // Initialize is not called, so no handler is subscribed and the methods are called directly on
    // the component.
    load();
    struct Case {
        // Fits only handlers without parameters, which is why OnInterstitialLoaded, taking a bool,
        // is called separately after the loop.
        void (ISController::*call)();
        const char* line;
    };
    const Case cases[] = {
        {&ISController::OnBannerShown, "Banner is shown"},
        {&ISController::OnBannerExpired, "Banner is being expired"},
        {&ISController::OnInterstitialExpired, "Interstitial is being expired"},
    };
    for (const auto& c : cases) {
        (isc().*c.call)();
        EXPECT_EQ(h->lines().back().text, c.line);
    }
    isc().OnInterstitialLoaded(true);
    EXPECT_EQ(h->lines().back().text, "Interstitial is loaded");
    // Zero in total, not a difference: without Initialize there is no set-up request either.
    EXPECT_EQ(loads("interstitial"), 0u);
}

TEST_F(AdController, AClosedInterstitialCallsItsSubscribersInOrder)
{
    load();
    isc().Initialize();
    platform::ActionList list = isc().InterstitialClosed();
    list += platform::Action::bind<&on_list<1>>();
    // Borrowed for its label: it records "RewardedClosed" although it hangs on the
    // InterstitialClosed list, so the two entries can be told apart.
    list += platform::Action::bind<&on_list<6>>(); // a second, distinguishable entry
    isc().set_InterstitialClosed(list);
    net().interstitial_closed.raise();
    ASSERT_EQ(g_raised.size(), 2u);
    // The records are appended as the callbacks run, so their positions give the calling order.
    EXPECT_EQ(g_raised[0].list, "InterstitialClosed");
    EXPECT_EQ(g_raised[1].list, "RewardedClosed");
}

TEST_F(AdController, ThreeLoadFailuresMakeThreeWarningsAndThreeRequests)
{
    TestHostOptions options;
    options.ads_profile = "nofill";
    h.reset();
    h = std::make_unique<TestHost>(options);
    g_host = h.get();
    load();
    isc().Initialize();
    // Taken after Initialize, to leave out the request its set-up makes.
    const std::size_t before = loads("interstitial");
    // The failures are raised by hand and no frame runs in between, so the simulated network's own
    // answers do not add to the three.
    for (int i = 0; i < 3; ++i)
        net().interstitial_failed_to_load.raise(platform::AdError{509, "No fill"});
    EXPECT_EQ(h->count_logged("Interstitial is failed to load 509 No fill"), 3u);
    EXPECT_EQ(loads("interstitial"), before + 3);
}

TEST_F(AdController, PauseAndResumeArePassedOn)
{
    load();
    isc().Initialize();
    h->runtime().set_paused(true);
    h->runtime().set_paused(false);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(h->events().values("ad-pause"), (std::vector<std::string>{"true", "false"}));
    EXPECT_FALSE(h->host().ads().paused());
}

TEST_F(AdController, DestructionRemovesEveryHandlerAndLeavesTheLists)
{
    load();
    isc().Initialize();
    subscribe_all(isc());
    // Holds the controller past its scene so that its lists can still be read below.
    std::shared_ptr<ISController> kept = keep();
    ASSERT_EQ(net().subscription_count(), 22u);

    // A scene without a controller replaces the first one, which takes the old component down.
    ASSERT_TRUE(h->load(R"({"name": "other"})"));
    // The count reaches zero while `kept` still owns the object, so the handlers are removed when
    // the scene goes, without waiting for the last owner.
    EXPECT_EQ(net().subscription_count(), 0u);
    EXPECT_EQ(kept->InterstitialClosed().size(), 1u) << "each subscriber removes its own entry";
    EXPECT_EQ(kept->RewardedClosed().size(), 1u);

    // The lists still hold their on_list entries, so a handler left subscribed would show up both
    // in the log and in g_raised.
    net().interstitial_closed.raise();
    net().sdk_initialized.raise();
    EXPECT_FALSE(h->logged("Interstitial is Closed"));
    EXPECT_FALSE(h->logged("SDK initialized"));
    EXPECT_TRUE(g_raised.empty());
}

} // namespace
