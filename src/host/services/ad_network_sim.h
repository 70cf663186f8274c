// A simulated ad network. Calls only schedule; every event is delivered from
// the frame loop (deliver), in the order the network reports it, never inside
// the call that caused it. A profile sets start-up delay, load latency, fill,
// show failures, how long a full-screen ad plays, whether a rewarded video is
// watched to the end and whether it is loaded again after being shown.
// Headless, a full-screen ad closes by itself after its length; a script (or
// the window) may close it early, let it finish, or make it fail.
#pragma once

#include "host/common/frame_source.h"
#include "host/services/host_events.h"
#include "host/services/journal.h"
#include "platform/ad_network.h"
#include "platform/result.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct AdProfile {
    std::string name = "default";
    std::int64_t startup_delay_us = 1'000'000;
    std::int64_t load_latency_us = 2'000'000;
    bool fill = true;
    bool show_fails = false;
    std::int64_t ad_length_us = 5'000'000;
    // A rewarded video is watched to the end (else closed before the reward).
    bool rewarded_to_end = true;
    // The network loads a rewarded video again after one was shown.
    bool reload_rewarded = true;

    // A name or a list of key=value items, optionally after a name
    // ("instant,fill=no"). Names: default (start-up 1 s, loads 2 s, ads play
    // 5 s); instant (no start-up delay or load latency: answers come on the
    // next frame); nofill (every load fails, 509 "No fill"); showfail (loads,
    // but every show fails, 520 "Show failed"); early-close (a rewarded video
    // is closed halfway, before the reward).
    // Keys: startup, latency, length (seconds); fill, showfail, watch-to-end,
    // reload (yes/no).
    static platform::Result<AdProfile> parse(std::string_view text);
};

enum class ShowingAd { none, interstitial, rewarded };

class AdNetworkSim final : public platform::AdNetwork, public FrameSource {
public:
    AdNetworkSim(AdProfile profile, HostEvents& events);

    // Where "now" comes from for calls made between deliveries; without it,
    // the time of the last delivery.
    void set_time_source(std::function<std::int64_t()> now_us) { m_now_us = std::move(now_us); }

    // --- platform::AdNetwork
    void init(const std::string& app_key, const std::vector<platform::AdUnit>& units) override;
    void validate_integration() override;
    void set_paused(bool paused) override;
    void load_banner(platform::BannerSize size, platform::BannerPosition position) override;
    void display_banner() override;
    void hide_banner() override;
    bool is_interstitial_ready() override;
    void load_interstitial() override;
    void show_interstitial() override;
    bool is_rewarded_available() override;
    void load_rewarded() override;
    void show_rewarded() override;
    platform::AdEvents& events() override { return m_events; }

    // --- FrameSource
    void deliver(std::int64_t now_us) override;
    // The earliest queued event's due time.
    FrameNeed next_need() const override;

    // --- acting on the full-screen ad now showing (scripts, the window).
    // False when none is showing.
    // Closed early, before any reward.
    bool close();
    // Watched to the end, then closed.
    bool finish();
    // Fails to show.
    bool fail();

    ShowingAd showing() const { return m_showing; }
    // Until the showing ad closes by itself; 0 when none shows.
    std::int64_t remaining_us() const;
    bool banner_displayed() const { return m_banner_loaded && m_banner_wanted; }
    platform::BannerPosition banner_position() const { return m_banner_position; }
    bool initialized() const { return m_initialized; }
    bool paused() const { return m_paused; }
    const AdProfile& profile() const { return m_profile; }
    void set_profile(AdProfile profile) { m_profile = std::move(profile); }
    // Events queued and not yet delivered.
    std::size_t queued() const { return m_queue.size(); }
    // Names of the delivered events in order ("interstitial_opened", ...);
    // with a capacity, the most recent ones only.
    const std::vector<std::string>& delivered() const { return m_delivered.entries(); }
    void set_journal_capacity(std::size_t events) { m_delivered.set_capacity(events); }

private:
    struct Scheduled {
        std::int64_t due_us;
        std::uint64_t seq;
        std::uint64_t show_id; // 0: not tied to a show
        std::string name;
        std::function<void()> action;
    };

    std::int64_t now() const;
    void schedule(std::int64_t due_us, std::string name, std::function<void()> action, std::uint64_t show_id = 0);
    void cancel_show(std::uint64_t show_id);
    // When a load asked for now completes: after start-up, plus the latency.
    std::int64_t load_done_time() const;
    enum class EndOfVideo { watched, closed_early };
    void start_rewarded_load();
    // The end of the showing ad (tied to its show, so acting on it replaces them).
    void schedule_rewarded_end(std::int64_t at, EndOfVideo end);
    void schedule_interstitial_close(std::int64_t at);
    // Takes over the end of the showing ad; false when none shows or it was acted on.
    bool act_on_showing();

    AdProfile m_profile;
    HostEvents& m_host_events;
    platform::AdEvents m_events;
    std::function<std::int64_t()> m_now_us;
    std::int64_t m_last_deliver_us = 0;
    std::vector<Scheduled> m_queue;
    std::uint64_t m_next_seq = 1;
    std::uint64_t m_next_show = 1;
    Journal<std::string> m_delivered;

    bool m_init_called = false;
    bool m_initialized = false;
    std::int64_t m_init_done_us = 0;
    std::string m_key;
    std::vector<platform::AdUnit> m_units;
    bool m_paused = false;

    bool m_banner_loading = false, m_banner_loaded = false, m_banner_wanted = false;
    platform::BannerPosition m_banner_position = platform::BannerPosition::top;

    enum class LoadState { none, loading, ready };
    LoadState m_interstitial = LoadState::none;
    LoadState m_rewarded = LoadState::none;

    ShowingAd m_showing = ShowingAd::none;
    std::uint64_t m_show_id = 0;
    bool m_show_acted = false;
    std::int64_t m_show_ends_us = 0;
};

} // namespace host
