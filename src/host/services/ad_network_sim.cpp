/*
 * Plays an ad network without one, on a queue of timed events. A request records itself with the
 * host, checks state and queues named events with due times; deliver() runs the due ones, and
 * their actions change the state and raise the game-facing events, so no request raises one
 * directly. A profile parsed from text sets the delays, whether loads fill and how shows end. The
 * order is init, load, show, and at most one full-screen ad runs at a time, shared by interstitial
 * and rewarded. While one runs, close(), finish() and fail() replace its timed end with one due
 * now.
 */
#include "host/services/ad_network_sim.h"

#include "platform/log.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>

namespace host {
namespace {

using platform::AdError;
using platform::AdInfo;
using platform::AdPlacement;

const AdError kNoFill{509, "No fill"};
// Shares code 520 with the next error, so only the message tells them apart. It also has to live
// as long as the program, because fail() raises a pointer to it.
const AdError kShowFailed{520, "Show failed"};
const AdError kNothingLoaded{520, "No ad loaded"};
const AdError kAlreadyShowing{521, "Another ad is showing"};
const AdError kNotStarted{508, "The ad network was not started"};

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::optional<bool> parse_yes_no(std::string_view v)
{
    if (v == "yes" || v == "true" || v == "1" || v == "on")
        return true;
    if (v == "no" || v == "false" || v == "0" || v == "off")
        return false;
    return std::nullopt;
}

// Microseconds of a number of seconds from 0 to an hour. strtod, not
// from_chars: the browser build's library has no floating-point from_chars.
std::optional<std::int64_t> parse_seconds(std::string_view v)
{
    // strtod needs a terminated string, which a view doesn't promise.
    const std::string text(v);
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(text.c_str(), &end);
    // An empty text needs its own test, since strtod then stops at its end as a good number does.
    // The end test refuses "2s", and the negated comparison refuses NaN along with negatives.
    // "1.5" gives 1500000.
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !(seconds >= 0) || seconds > 3600)
        return std::nullopt;
    return std::llround(seconds * 1e6);
}

// Changes only the fields a name stands for and leaves the others at their defaults; false means
// the name is unknown.
bool apply_name(std::string_view name, AdProfile& p)
{
    if (name == "default")
        return true;
    if (name == "instant") {
        p.startup_delay_us = 0;
        p.load_latency_us = 0;
        return true;
    }
    if (name == "nofill") {
        p.fill = false;
        return true;
    }
    if (name == "showfail") {
        p.show_fails = true;
        return true;
    }
    if (name == "early-close") {
        p.rewarded_to_end = false;
        return true;
    }
    return false;
}

AdInfo banner_info() { return {"banner", "simulated", "DefaultBanner", 0.0015}; }
AdPlacement reward_placement() { return {"Reward", 1, "DefaultRewardedVideo"}; }

} // namespace

// Splits the text at commas and applies the items from left to right, so a later one overrides an
// earlier one: "instant,latency=2" sets both delays to 0, then the load latency to 2000000. A name
// is accepted only as the first item. The profile keeps the whole text, untrimmed, as its name.
platform::Result<AdProfile> AdProfile::parse(std::string_view text)
{
    AdProfile p;
    p.name = std::string(text);
    if (trim(text).empty())
        return platform::error(
            "an ads profile is needed (default, instant, nofill, showfail, early-close or key=value,...)");
    bool first = true;
    std::string_view rest = text;
    while (true) {
        auto comma = rest.find(',');
        // Without a comma the count is npos, which takes all that is left. A trailing comma leaves
        // an empty last item, refused below as an unknown name.
        std::string_view item = trim(rest.substr(0, comma));
        auto eq = item.find('=');
        if (eq == std::string_view::npos) {
            if (!first || !apply_name(item, p))
                return platform::error("unknown ads profile \"" + std::string(item) +
                                       "\" (default, instant, nofill, showfail, early-close, or key=value)");
        } else {
            std::string_view key = trim(item.substr(0, eq)), value = trim(item.substr(eq + 1));
            bool ok = false;
            // Generic because the fields are times or flags. A value that didn't parse leaves its
            // field alone and `ok` false, so one check after the chain serves all keys.
            auto take = [&](auto parsed, auto& field) {
                ok = parsed.has_value();
                if (ok)
                    field = *parsed;
            };
            if (key == "startup")
                take(parse_seconds(value), p.startup_delay_us);
            else if (key == "latency")
                take(parse_seconds(value), p.load_latency_us);
            else if (key == "length")
                take(parse_seconds(value), p.ad_length_us);
            else if (key == "fill")
                take(parse_yes_no(value), p.fill);
            else if (key == "showfail")
                take(parse_yes_no(value), p.show_fails);
            else if (key == "watch-to-end")
                take(parse_yes_no(value), p.rewarded_to_end);
            else if (key == "reload")
                take(parse_yes_no(value), p.reload_rewarded);
            else
                return platform::error("unknown ads profile key \"" + std::string(key) +
                                       "\" (startup, latency, length, fill, showfail, watch-to-end, reload)");
            if (!ok)
                return platform::error("bad value for " + std::string(key) + ": \"" + std::string(value) + "\"");
        }
        first = false;
        if (comma == std::string_view::npos)
            break;
        rest = rest.substr(comma + 1);
    }
    return p;
}

AdNetworkSim::AdNetworkSim(AdProfile profile, HostEvents& events) : m_profile(std::move(profile)), m_host_events(events)
{
}

// Without a clock function, time stands still between deliveries: whatever is requested then
// counts from the last delivery's time.
std::int64_t AdNetworkSim::now() const { return m_now_us ? m_now_us() : m_last_deliver_us; }

// The sequence number orders events due at the same time by when they were queued; the shows rely
// on this. Actions capture `this`, so the object must stay at its address while events wait.
void AdNetworkSim::schedule(std::int64_t due_us, std::string name, std::function<void()> action, std::uint64_t show_id)
{
    m_queue.push_back({due_us, m_next_seq++, show_id, std::move(name), std::move(action)});
}

// Removes the events still queued under a show's id. Zero removes nothing.
void AdNetworkSim::cancel_show(std::uint64_t show_id)
{
    if (show_id == 0)
        return;
    std::erase_if(m_queue, [&](const Scheduled& s) { return s.show_id == show_id; });
}

void AdNetworkSim::deliver(std::int64_t now_us)
{
    m_last_deliver_us = now_us;
    // Only what was queued before this delivery: an event caused by a
    // handler running now comes in a later frame.
    const std::uint64_t limit = m_next_seq;
    // Searches afresh for each event, because the action just run may have added or cancelled
    // others. If the limit is 7, an event queued by a handler gets number 7 or more and waits,
    // even when already due.
    for (;;) {
        auto best = m_queue.end();
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
            if (it->due_us > now_us || it->seq >= limit)
                continue;
            if (best == m_queue.end() || std::tie(it->due_us, it->seq) < std::tie(best->due_us, best->seq))
                best = it;
        }
        if (best == m_queue.end())
            break;
        // Taken out of the queue before it runs: the action may change the queue, which could
        // invalidate the iterator or destroy the function while it executes.
        Scheduled event = std::move(*best);
        m_queue.erase(best);
        m_delivered.push_back(event.name);
        // A throwing handler costs only its own event; the others due are still delivered.
        try {
            event.action();
        } catch (const std::exception& e) {
            platform::log_error("ad network event " + event.name + ": " + e.what());
        } catch (...) {
            platform::log_error("ad network event " + event.name + ": unknown error");
        }
    }
}

FrameNeed AdNetworkSim::next_need() const
{
    FrameNeed need;
    // The queue isn't sorted by due time, so each event has to be counted.
    for (const auto& event : m_queue)
        need |= FrameNeed::at(event.due_us);
    return need;
}

// A load asked for during startup begins when startup ends. With startup done at 500000, a request
// at 200000 and a latency of 1000000, it finishes at 1500000.
std::int64_t AdNetworkSim::load_done_time() const
{
    return std::max(now(), m_init_done_us) + m_profile.load_latency_us;
}

void AdNetworkSim::init(const std::string& app_key, const std::vector<platform::AdUnit>& units)
{
    m_host_events.record("ad-init", app_key);
    // Later calls are recorded but otherwise ignored, even with another key or other units.
    if (m_init_called)
        return;
    // Set at once, while m_initialized waits for the event. Loads test this flag, so they are
    // accepted during startup.
    m_init_called = true;
    m_key = app_key;
    m_units = units;
    m_init_done_us = now() + m_profile.startup_delay_us;
    schedule(m_init_done_us, "sdk_initialized", [this] {
        m_initialized = true;
        m_events.sdk_initialized.raise();
    });
}

void AdNetworkSim::validate_integration()
{
    std::vector<std::string> problems;
    if (!m_init_called)
        problems.push_back("not started");
    else {
        if (m_key.empty())
            problems.push_back("no application key");
        if (m_units.empty())
            problems.push_back("no ad units");
    }
    if (problems.empty()) {
        platform::log_message("ad network integration: ok");
        return;
    }
    std::string text = "ad network integration: ";
    // Joined as in "no application key; no ad units".
    for (std::size_t i = 0; i < problems.size(); ++i)
        text += (i ? "; " : "") + problems[i];
    platform::log_message(text);
}

// Only notes and records the state: deliver() doesn't consult it, so queued events still come when
// due.
void AdNetworkSim::set_paused(bool paused)
{
    m_paused = paused;
    m_host_events.record("ad-pause", paused ? "true" : "false");
}

void AdNetworkSim::load_banner(platform::BannerSize, platform::BannerPosition position)
{
    m_host_events.record("ad-load", "banner");
    // Taken even when the load below is skipped, so a repeated call can still move the banner.
    m_banner_position = position;
    if (m_banner_loading || m_banner_loaded)
        return;
    if (!m_init_called) {
        // The loading flag stays clear, so a load after init() isn't blocked by this failure.
        schedule(now(), "banner_failed_to_load", [this] { m_events.banner_failed_to_load.raise(kNotStarted); });
        return;
    }
    m_banner_loading = true;
    if (m_profile.fill) {
        schedule(load_done_time(), "banner_loaded", [this] {
            // State changes before the event is raised, so a handler that asks sees the new state;
            // the other loads keep the same order.
            m_banner_loading = false;
            m_banner_loaded = true;
            // A local of this action: the pointer handed to handlers is good only until the action
            // returns.
            const AdInfo info = banner_info();
            m_events.banner_loaded.raise(&info);
        });
    } else {
        schedule(load_done_time(), "banner_failed_to_load", [this] {
            m_banner_loading = false;
            m_events.banner_failed_to_load.raise(kNoFill);
        });
    }
}

// Notes the wish without checking that a banner has loaded.
void AdNetworkSim::display_banner()
{
    m_host_events.record("banner-shown");
    m_banner_wanted = true;
}

void AdNetworkSim::hide_banner()
{
    m_host_events.record("banner-hidden");
    m_banner_wanted = false;
}

bool AdNetworkSim::is_interstitial_ready() { return m_interstitial == LoadState::ready; }

void AdNetworkSim::load_interstitial()
{
    m_host_events.record("ad-load", "interstitial");
    if (m_interstitial != LoadState::none)
        return; // one load at a time; a ready one stays ready
    if (!m_init_called) {
        schedule(now(), "interstitial_failed_to_load",
                 [this] { m_events.interstitial_failed_to_load.raise(kNotStarted); });
        return;
    }
    m_interstitial = LoadState::loading;
    // Whether the load fills is settled here, at the request, not when the event is delivered.
    if (m_profile.fill) {
        schedule(load_done_time(), "interstitial_ready", [this] {
            m_interstitial = LoadState::ready;
            m_events.interstitial_ready.raise();
        });
    } else {
        schedule(load_done_time(), "interstitial_failed_to_load", [this] {
            m_interstitial = LoadState::none;
            m_events.interstitial_failed_to_load.raise(kNoFill);
        });
    }
}

// A refused show changes no state and answers with a queued event. The checks run from a running
// ad, to nothing loaded, to the profile's failure; in the last case the loaded ad stays ready for
// another try.
void AdNetworkSim::show_interstitial()
{
    m_host_events.record("ad-show", "interstitial");
    auto show_failed = [this](const AdError& error) {
        // The error is copied into the action, which runs after this call has returned.
        schedule(now(), "interstitial_show_failed", [this, error] {
            m_host_events.record("ad-show-failed", "interstitial");
            m_events.interstitial_show_failed.raise(error);
        });
    };
    if (m_showing != ShowingAd::none)
        return show_failed(kAlreadyShowing);
    if (m_interstitial != LoadState::ready)
        return show_failed(kNothingLoaded);
    if (m_profile.show_fails)
        return show_failed(kShowFailed);

    // The ad is used up as soon as the show starts, so the next show needs a new load, which may
    // be requested while this one runs.
    m_interstitial = LoadState::none;
    m_showing = ShowingAd::interstitial;
    m_show_id = m_next_show++;
    m_show_acted = false;
    m_show_ends_us = now() + m_profile.ad_length_us;
    // This event and the next are queued without the show's id, so closing the ad at once still
    // delivers them, ahead of the close.
    schedule(now(), "interstitial_opened", [this] { m_events.interstitial_opened.raise(); });
    schedule(now(), "interstitial_shown", [this] { m_events.interstitial_shown.raise(); });
    schedule_interstitial_close(m_show_ends_us);
}

void AdNetworkSim::schedule_interstitial_close(std::int64_t at)
{
    schedule(
        at, "interstitial_closed",
        [this] {
            // Cleared before the event is raised, so a handler may start the next ad from inside
            // it.
            m_showing = ShowingAd::none;
            m_host_events.record("ad-closed", "interstitial");
            m_events.interstitial_closed.raise();
        },
        m_show_id);
}

bool AdNetworkSim::is_rewarded_available() { return m_rewarded == LoadState::ready; }

// Shared by load_rewarded() and the reload after a close, which therefore leaves no "ad-load"
// record. Does nothing, and raises nothing, while a video is loading or ready.
void AdNetworkSim::start_rewarded_load()
{
    if (m_rewarded != LoadState::none || !m_init_called)
        return;
    m_rewarded = LoadState::loading;
    // Copied so that the state and the event's argument agree, and both reflect the profile as it
    // was at the request.
    const bool fill = m_profile.fill;
    schedule(load_done_time(), "rewarded_availability_changed", [this, fill] {
        m_rewarded = fill ? LoadState::ready : LoadState::none;
        m_events.rewarded_availability_changed.raise(fill);
    });
}

void AdNetworkSim::load_rewarded()
{
    m_host_events.record("ad-load", "rewarded");
    if (!m_init_called) {
        schedule(now(), "rewarded_availability_changed",
                 [this] { m_events.rewarded_availability_changed.raise(false); });
        return;
    }
    start_rewarded_load();
}

void AdNetworkSim::show_rewarded()
{
    m_host_events.record("ad-show", "rewarded");
    auto show_failed = [this](const AdError& error) {
        schedule(now(), "rewarded_show_failed", [this, error] {
            m_host_events.record("ad-show-failed", "rewarded");
            m_events.rewarded_show_failed.raise(&error);
        });
    };
    if (m_showing != ShowingAd::none)
        return show_failed(kAlreadyShowing);
    if (m_rewarded != LoadState::ready)
        return show_failed(kNothingLoaded);
    if (m_profile.show_fails)
        return show_failed(kShowFailed);

    m_rewarded = LoadState::none;
    m_showing = ShowingAd::rewarded;
    m_show_id = m_next_show++;
    m_show_acted = false;
    m_show_ends_us = now() + m_profile.ad_length_us;
    // The video on screen is no longer available for another show.
    schedule(now(), "rewarded_availability_changed", [this] { m_events.rewarded_availability_changed.raise(false); });
    schedule(now(), "rewarded_opened", [this] { m_events.rewarded_opened.raise(); });
    schedule(now(), "rewarded_started", [this] { m_events.rewarded_started.raise(); });
    // Closing early comes at half the length and brings no reward: a 30 second video closes after
    // 15.
    if (m_profile.rewarded_to_end)
        schedule_rewarded_end(m_show_ends_us, EndOfVideo::watched);
    else
        schedule_rewarded_end(now() + m_profile.ad_length_us / 2, EndOfVideo::closed_early);
}

// Queues ended, rewarded and closed for the same time, and the sequence numbers keep them in that
// order; closing early queues the close alone. All carry the show's id, so cancelling removes the
// whole ending and no reward is left behind.
void AdNetworkSim::schedule_rewarded_end(std::int64_t at, EndOfVideo end)
{
    const std::uint64_t id = m_show_id;
    if (end == EndOfVideo::watched) {
        schedule(
            at, "rewarded_ended", [this] { m_events.rewarded_ended.raise(); }, id);
        schedule(
            at, "rewarded_rewarded",
            [this] {
                const AdPlacement placement = reward_placement();
                m_events.rewarded_rewarded.raise(&placement);
            },
            id);
    }
    schedule(
        at, "rewarded_closed",
        [this] {
            m_showing = ShowingAd::none;
            m_host_events.record("ad-closed", "rewarded");
            m_events.rewarded_closed.raise();
            // If the game already requested a load during the show, this changes nothing.
            if (m_profile.reload_rewarded)
                start_rewarded_load();
        },
        id);
}

// Claims the running show for one early ending. The timed ending is cancelled here, before the
// caller queues its own under the same id; the other way round, both would go. m_showing stays set
// until the new ending is delivered, so callers can read which ad it is, and m_show_acted refuses
// a second action meanwhile.
bool AdNetworkSim::act_on_showing()
{
    if (m_showing == ShowingAd::none || m_show_acted)
        return false;
    m_show_acted = true;
    cancel_show(m_show_id);
    return true;
}

bool AdNetworkSim::close()
{
    if (!act_on_showing())
        return false;
    if (m_showing == ShowingAd::interstitial)
        schedule_interstitial_close(now());
    else
        schedule_rewarded_end(now(), EndOfVideo::closed_early);
    return true;
}

// Ends the ad now as if it had run its length, so a rewarded video pays out. For an interstitial
// this is the same as close().
bool AdNetworkSim::finish()
{
    if (!act_on_showing())
        return false;
    if (m_showing == ShowingAd::interstitial)
        schedule_interstitial_close(now());
    else
        schedule_rewarded_end(now(), EndOfVideo::watched);
    return true;
}

// The failure event takes the place of the close, so a rewarded video gives no reward and starts
// no reload. Unlike a refused show, the loaded ad has already been used up.
bool AdNetworkSim::fail()
{
    if (!act_on_showing())
        return false;
    const std::uint64_t id = m_show_id;
    if (m_showing == ShowingAd::interstitial) {
        schedule(
            now(), "interstitial_show_failed",
            [this] {
                m_showing = ShowingAd::none;
                m_host_events.record("ad-show-failed", "interstitial");
                m_events.interstitial_show_failed.raise(kShowFailed);
            },
            id);
    } else {
        schedule(
            now(), "rewarded_show_failed",
            [this] {
                m_showing = ShowingAd::none;
                m_host_events.record("ad-show-failed", "rewarded");
                m_events.rewarded_show_failed.raise(&kShowFailed);
            },
            id);
    }
    return true;
}

std::int64_t AdNetworkSim::remaining_us() const
{
    // Once acted on, the ad has no time left, though its ending may still be queued.
    if (m_showing == ShowingAd::none || m_show_acted)
        return 0;
    // The end time can pass before a delivery handles it; the result then stays at zero instead of
    // going negative.
    return std::max<std::int64_t>(0, m_show_ends_us - now());
}

} // namespace host
