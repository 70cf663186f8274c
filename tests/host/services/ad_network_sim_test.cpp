/*
 * Drives a simulated ad network frame by frame on a virtual clock and compares the exact text of
 * what it reports. The fixture builds the simulator from a profile string, connects the clock, the
 * host event log and a recorder, and calls init; a test then makes load and show calls and steps
 * frames. The app's events come out of deliver(), so tests alternate calls, frames and checks,
 * emptying the recorder in between to tie events to their cause. A table test at the end checks
 * the profile parser without a simulator.
 */
#include "host/services/ad_network_sim.h"

#include <gtest/gtest.h>

namespace {

using host::AdNetworkSim;
using host::AdProfile;
using host::ShowingAd;
using platform::AdUnit;

// Writes down every event the app would hear, with its record's text form.
struct Recorder {
    std::vector<std::string> seen;

    void sdk() { seen.push_back("sdk_initialized"); }
    void banner_loaded(const platform::AdInfo* info) { seen.push_back("banner_loaded " + (info ? info->ad_unit : "")); }
    void banner_failed(const platform::AdError& e) { seen.push_back("banner_failed " + e.text()); }
    void i_ready() { seen.push_back("interstitial_ready"); }
    void i_failed(const platform::AdError& e) { seen.push_back("interstitial_failed " + e.text()); }
    void i_shown() { seen.push_back("interstitial_shown"); }
    void i_show_failed(const platform::AdError& e) { seen.push_back("interstitial_show_failed " + e.text()); }
    void i_opened() { seen.push_back("interstitial_opened"); }
    void i_closed() { seen.push_back("interstitial_closed"); }
    void r_opened() { seen.push_back("rewarded_opened"); }
    void r_closed() { seen.push_back("rewarded_closed"); }
    void r_available(bool a) { seen.push_back(std::string("rewarded_available ") + (a ? "true" : "false")); }
    void r_started() { seen.push_back("rewarded_started"); }
    void r_ended() { seen.push_back("rewarded_ended"); }
    void r_rewarded(const platform::AdPlacement* p) { seen.push_back("rewarded_rewarded " + (p ? p->text() : "")); }
    void r_show_failed(const platform::AdError* e) { seen.push_back("rewarded_show_failed " + (e ? e->text() : "")); }

    // Each delegate holds this recorder's address, so the recorder must stay where it is and
    // outlive the events it is bound to. start() calls this once for each new simulator.
    void attach(platform::AdEvents& e)
    {
        e.sdk_initialized += platform::Delegate<>::bind<&Recorder::sdk>(this);
        e.banner_loaded += platform::Delegate<const platform::AdInfo*>::bind<&Recorder::banner_loaded>(this);
        e.banner_failed_to_load += platform::Delegate<const platform::AdError&>::bind<&Recorder::banner_failed>(this);
        e.interstitial_ready += platform::Delegate<>::bind<&Recorder::i_ready>(this);
        e.interstitial_failed_to_load += platform::Delegate<const platform::AdError&>::bind<&Recorder::i_failed>(this);
        e.interstitial_shown += platform::Delegate<>::bind<&Recorder::i_shown>(this);
        e.interstitial_show_failed +=
            platform::Delegate<const platform::AdError&>::bind<&Recorder::i_show_failed>(this);
        e.interstitial_opened += platform::Delegate<>::bind<&Recorder::i_opened>(this);
        e.interstitial_closed += platform::Delegate<>::bind<&Recorder::i_closed>(this);
        e.rewarded_opened += platform::Delegate<>::bind<&Recorder::r_opened>(this);
        e.rewarded_closed += platform::Delegate<>::bind<&Recorder::r_closed>(this);
        e.rewarded_availability_changed += platform::Delegate<bool>::bind<&Recorder::r_available>(this);
        e.rewarded_started += platform::Delegate<>::bind<&Recorder::r_started>(this);
        e.rewarded_ended += platform::Delegate<>::bind<&Recorder::r_ended>(this);
        e.rewarded_rewarded += platform::Delegate<const platform::AdPlacement*>::bind<&Recorder::r_rewarded>(this);
        e.rewarded_show_failed += platform::Delegate<const platform::AdError*>::bind<&Recorder::r_show_failed>(this);
    }
    // Hands over the list and leaves an empty one, so the next check sees just what arrived in
    // between.
    std::vector<std::string> take() { return std::exchange(seen, {}); }
};

AdProfile profile(std::string_view text)
{
    // A bad profile marks the test as failed but still yields a default-constructed one, since
    // EXPECT_TRUE does not stop the function and a failed result must not be dereferenced.
    auto parsed = AdProfile::parse(text);
    EXPECT_TRUE(parsed) << parsed.error();
    return parsed ? *parsed : AdProfile{};
}

// A network on a virtual clock that the test moves frame by frame.
class AdSim : public ::testing::Test {
protected:
    void start(std::string_view profile_text)
    {
        // The clock and the recorder are connected before init, so whatever init sets off is timed
        // on m_now and gets recorded. Neither m_now nor m_events is reset here: a second start()
        // in one test continues on the same clock and the same log.
        m_ads = std::make_unique<AdNetworkSim>(profile(profile_text), m_events);
        m_ads->set_time_source([this] { return m_now; });
        m_rec.attach(m_ads->events());
        m_ads->init("7f3ce9a41", {AdUnit::interstitial, AdUnit::banner, AdUnit::rewarded_video});
    }
    // One frame: the clock moves on, then the network delivers.
    void frame()
    {
        // The clock has to move first, so that an event falling due within this step comes out in
        // this frame and not the next.
        m_now += m_step_us;
        m_ads->deliver(m_now);
    }
    void run(double seconds)
    {
        // Whole frames are run until the end is reached or passed, so the time rounds up to the
        // frame. With the usual step, run(0.1) takes six frames and moves the clock by 100,002
        // microseconds.
        const std::int64_t end = m_now + static_cast<std::int64_t>(seconds * 1e6);
        while (m_now < end)
            frame();
    }

    std::int64_t m_now = 0;
    // Microseconds per frame, about sixty frames a second; a test may set a rounder step.
    std::int64_t m_step_us = 16'667;
    host::HostEvents m_events;
    Recorder m_rec;
    // Declared last and so destroyed first, while the clock, log and recorder it was connected to
    // are still there.
    std::unique_ptr<AdNetworkSim> m_ads;
};

TEST_F(AdSim, NothingArrivesInsideTheCallThatCausedItOnlyOnALaterFrame)
{
    start("instant");
    EXPECT_TRUE(m_rec.take().empty());
    frame();
    EXPECT_EQ(m_rec.take(), std::vector<std::string>{"sdk_initialized"});

    m_ads->load_interstitial();
    m_ads->load_rewarded();
    // Readiness follows the same rule as the events: it turns true with the delivery, not with the
    // load call.
    EXPECT_FALSE(m_ads->is_interstitial_ready());
    EXPECT_TRUE(m_rec.take().empty());
    frame();
    EXPECT_EQ(m_rec.take(), (std::vector<std::string>{"interstitial_ready", "rewarded_available true"}));
    EXPECT_TRUE(m_ads->is_interstitial_ready());
    EXPECT_TRUE(m_ads->is_rewarded_available());
    EXPECT_EQ(m_events.values("ad-load"), (std::vector<std::string>{"interstitial", "rewarded"}));
    EXPECT_TRUE(m_events.has("ad-init", "7f3ce9a41"));
}

TEST_F(AdSim, AnEventCausedByAHandlerWaitsForTheNextFrame)
{
    start("instant,fill=no");
    frame();
    struct Reloader {
        AdNetworkSim* ads;
        int failures = 0;
        void on_failed(const platform::AdError&)
        {
            ++failures;
            // This runs inside deliver(). With no latency, delivering the new failure in the same
            // pass would call the handler again without end; instead the count goes to 1 in the
            // first frame and 2 in the next.
            ads->load_interstitial();
        }
    } reloader{m_ads.get()};
    // The delegate points to a local object, so no frame may run once this test body has ended.
    m_ads->events().interstitial_failed_to_load +=
        platform::Delegate<const platform::AdError&>::bind<&Reloader::on_failed>(&reloader);
    m_ads->load_interstitial();
    frame();
    EXPECT_EQ(reloader.failures, 1);
    frame();
    EXPECT_EQ(reloader.failures, 2);
    EXPECT_EQ(m_rec.take().back(), "interstitial_failed 509 : No fill");
}

TEST_F(AdSim, TheDefaultProfileStartsAfterASecondAndLoadsInTwoMore)
{
    // A step of 10 ms puts frames on round times, so the checks fall close to each side of a due
    // time: 0.99 and 1.01 s for startup, 2.91 and 3.11 s for the load. The load was asked for at 0
    // s but is ready at about 3 s, so its 2 s count from the end of startup.
    m_step_us = 10'000;
    start("default");
    m_ads->load_interstitial();
    run(0.99);
    EXPECT_TRUE(m_rec.take().empty());
    run(0.02);
    EXPECT_EQ(m_rec.take(), std::vector<std::string>{"sdk_initialized"});
    run(1.9);
    EXPECT_FALSE(m_ads->is_interstitial_ready());
    run(0.2);
    EXPECT_TRUE(m_ads->is_interstitial_ready());
    EXPECT_EQ(m_rec.take(), std::vector<std::string>{"interstitial_ready"});
}

TEST_F(AdSim, AnInterstitialOpensShowsAndClosesByItselfAfterItsLength)
{
    start("instant");
    m_ads->load_interstitial();
    frame();
    m_rec.take();
    m_ads->show_interstitial();
    // The show takes hold inside the call: the ad is on, its full 5 s remain and the loaded ad is
    // used up. The events for it still wait for the frame.
    EXPECT_EQ(m_ads->showing(), ShowingAd::interstitial);
    EXPECT_EQ(m_ads->remaining_us(), 5'000'000);
    EXPECT_FALSE(m_ads->is_interstitial_ready());
    frame();
    EXPECT_EQ(m_rec.take(), (std::vector<std::string>{"interstitial_opened", "interstitial_shown"}));
    // Together with the frame before, this makes 4,916,765 microseconds since the show, just short
    // of the 5,000,000 the ad lasts. The six frames of run(0.1) then carry it over the end.
    run(4.9);
    EXPECT_TRUE(m_rec.take().empty());
    EXPECT_GT(m_ads->remaining_us(), 0);
    run(0.1);
    EXPECT_EQ(m_rec.take(), std::vector<std::string>{"interstitial_closed"});
    EXPECT_EQ(m_ads->showing(), ShowingAd::none);
    EXPECT_TRUE(m_events.has("ad-show", "interstitial"));
    EXPECT_TRUE(m_events.has("ad-closed", "interstitial"));
}

TEST_F(AdSim, ShowingWithNothingLoadedFails)
{
    start("instant");
    frame();
    m_rec.take();
    m_ads->show_interstitial();
    m_ads->show_rewarded();
    frame();
    EXPECT_EQ(m_rec.take(), (std::vector<std::string>{"interstitial_show_failed 520 : No ad loaded",
                                                      "rewarded_show_failed 520 : No ad loaded"}));
    EXPECT_EQ(m_events.values("ad-show-failed"), (std::vector<std::string>{"interstitial", "rewarded"}));
    EXPECT_EQ(m_ads->showing(), ShowingAd::none);
}

struct RewardedCase {
    const char* profile;
    // What the script does once the video plays: "", "close", "finish", "fail".
    const char* act;
    std::vector<std::string> events;
};

TEST_F(AdSim, ARewardedVideoReportsItsEventsInTheNetworksOrder)
{
    const std::string rewarded = "rewarded_rewarded {reward: Reward, amount: 1, placement: DefaultRewardedVideo}";
    // The reward comes between ended and closed, and needs the video to run to its end or be
    // finished; closing early, by the script or by the profile, gives closed alone. A failure
    // reports no close.
    const std::vector<RewardedCase> cases = {
        {"instant", "", {"rewarded_ended", rewarded, "rewarded_closed"}},
        {"instant", "finish", {"rewarded_ended", rewarded, "rewarded_closed"}},
        {"instant", "close", {"rewarded_closed"}},
        {"early-close,latency=0,startup=0", "", {"rewarded_closed"}},
        {"instant", "fail", {"rewarded_show_failed 520 : Show failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.act);
        // start() keeps the log, and an ad-closed entry from an earlier case would spoil the last
        // check of the fail case.
        m_events.clear();
        m_rec.take();
        start(c.profile);
        m_ads->load_rewarded();
        frame();
        m_rec.take();
        m_ads->show_rewarded();
        frame();
        EXPECT_EQ(m_rec.take(),
                  (std::vector<std::string>{"rewarded_available false", "rewarded_opened", "rewarded_started"}));
        std::string act = c.act;
        if (act == "close") {
            EXPECT_TRUE(m_ads->close());
        } else if (act == "finish") {
            EXPECT_TRUE(m_ads->finish());
        } else if (act == "fail") {
            EXPECT_TRUE(m_ads->fail());
        }
        if (!act.empty()) {
            // Acting twice on one ad does nothing more.
            EXPECT_FALSE(m_ads->close());
            EXPECT_EQ(m_ads->remaining_us(), 0);
        }
        run(5.0);
        auto seen = m_rec.take();
        // Reloaded after the show: becomes available again later.
        std::erase(seen, "rewarded_available true");
        EXPECT_EQ(seen, c.events);
        EXPECT_EQ(m_ads->showing(), ShowingAd::none);
        EXPECT_EQ(m_events.has("ad-closed", "rewarded"), act != "fail");
        m_ads.reset();
    }
}

TEST_F(AdSim, ProfilesDecideFillShowFailuresAndReloading)
{
    // The named profile keeps the default 1 s startup and 2 s latency, so both are set to 0 to get
    // the outcome in a single frame. An unfilled rewarded video is reported as unavailable, not as
    // a failed load.
    start("nofill,startup=0,latency=0");
    m_ads->load_interstitial();
    m_ads->load_rewarded();
    m_ads->load_banner(platform::BannerSize::standard, platform::BannerPosition::top);
    frame();
    EXPECT_EQ(m_rec.take(), (std::vector<std::string>{"sdk_initialized", "interstitial_failed 509 : No fill",
                                                      "rewarded_available false", "banner_failed 509 : No fill"}));
    m_ads.reset();

    start("showfail,startup=0,latency=0");
    m_ads->load_interstitial();
    frame();
    m_rec.take();
    m_ads->show_interstitial();
    frame();
    EXPECT_EQ(m_rec.take(), std::vector<std::string>{"interstitial_show_failed 520 : Show failed"});
    EXPECT_TRUE(m_events.has("ad-show-failed", "interstitial"));
    m_ads.reset();

    // A 1 s video is well over after three seconds, so availability then depends on reloading
    // alone: reload=no leaves nothing, and the same run with the default reload, below, has a new
    // video ready.
    start("instant,reload=no,length=1");
    m_ads->load_rewarded();
    frame();
    m_ads->show_rewarded();
    run(3);
    EXPECT_FALSE(m_ads->is_rewarded_available());
    m_ads.reset();

    start("instant,length=1");
    m_ads->load_rewarded();
    frame();
    m_ads->show_rewarded();
    run(3);
    EXPECT_TRUE(m_ads->is_rewarded_available());
}

TEST_F(AdSim, TheBannerIsOnScreenWhenLoadedAndDisplayed)
{
    start("instant");
    m_ads->load_banner(platform::BannerSize::standard, platform::BannerPosition::top);
    m_ads->display_banner();
    // Asked to display but not loaded yet: the banner appears with the delivery of its load, while
    // hiding it below works at once.
    EXPECT_FALSE(m_ads->banner_displayed());
    frame();
    EXPECT_TRUE(m_ads->banner_displayed());
    m_ads->hide_banner();
    EXPECT_FALSE(m_ads->banner_displayed());
    m_ads->set_paused(true);
    m_ads->set_paused(false);
    EXPECT_EQ(m_rec.take(), (std::vector<std::string>{"sdk_initialized", "banner_loaded banner"}));
    std::vector<std::string> host;
    // Entries without a value are written as the bare event name. Pausing shows up here and not in
    // the recorder's list above.
    for (const auto& e : m_events.all())
        host.push_back(e.event + (e.value.empty() ? "" : " " + e.value));
    EXPECT_EQ(host, (std::vector<std::string>{"ad-init 7f3ce9a41", "ad-load banner", "banner-shown", "banner-hidden",
                                              "ad-pause true", "ad-pause false"}));
}

TEST(AdProfile, ParsesNamesAndKeyValueLists)
{
    struct Case {
        const char* text;
        bool ok;
        std::int64_t startup_us = 0, latency_us = 0, length_us = 0;
        bool fill = false, show_fails = false, to_end = false, reload = false;
    };
    // A list that does not begin with a profile name starts from default: latency=0,fill=no keeps
    // the 1 s startup and the 5 s length. A name has to come first, so fill=no,instant is refused.
    // Times are given in seconds and may be fractions: length=2.5 becomes 2,500,000 microseconds.
    const Case cases[] = {
        {"default", true, 1'000'000, 2'000'000, 5'000'000, true, false, true, true},
        {"instant", true, 0, 0, 5'000'000, true, false, true, true},
        {"nofill", true, 1'000'000, 2'000'000, 5'000'000, false, false, true, true},
        {"showfail", true, 1'000'000, 2'000'000, 5'000'000, true, true, true, true},
        {"early-close", true, 1'000'000, 2'000'000, 5'000'000, true, false, false, true},
        {"latency=0,fill=no", true, 1'000'000, 0, 5'000'000, false, false, true, true},
        {"instant, length=2.5, reload=no", true, 0, 0, 2'500'000, true, false, true, false},
        {"startup=0.5,showfail=yes,watch-to-end=no", true, 500'000, 2'000'000, 5'000'000, true, true, false, true},
        {"", false, 0, 0, 0, false, false, false, false},
        {"loud", false, 0, 0, 0, false, false, false, false},
        {"latency=-1", false, 0, 0, 0, false, false, false, false},
        // No number, part of one, more than an hour, too small to hold.
        {"latency=", false, 0, 0, 0, false, false, false, false},
        {"length=2s", false, 0, 0, 0, false, false, false, false},
        {"length=3600.5", false, 0, 0, 0, false, false, false, false},
        {"startup=1e-400", false, 0, 0, 0, false, false, false, false},
        {"fill=maybe", false, 0, 0, 0, false, false, false, false},
        {"speed=3", false, 0, 0, 0, false, false, false, false},
        {"fill=no,instant", false, 0, 0, 0, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = AdProfile::parse(c.text);
        ASSERT_EQ(parsed.ok(), c.ok) << (parsed ? "" : parsed.error());
        if (!c.ok) {
            EXPECT_FALSE(parsed.error().empty());
            continue;
        }
        const AdProfile& p = *parsed;
        EXPECT_EQ(p.startup_delay_us, c.startup_us);
        EXPECT_EQ(p.load_latency_us, c.latency_us);
        EXPECT_EQ(p.ad_length_us, c.length_us);
        EXPECT_EQ(p.fill, c.fill);
        EXPECT_EQ(p.show_fails, c.show_fails);
        EXPECT_EQ(p.rewarded_to_end, c.to_end);
        EXPECT_EQ(p.reload_rewarded, c.reload);
    }
}

} // namespace
