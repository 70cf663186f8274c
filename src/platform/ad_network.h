// The ad network as the app drives it: start, banner, interstitial, rewarded
// video, pause forwarding, and its events. Events are delivered on the main
// thread from the frame loop, never inside the call that caused them.
#pragma once

#include "platform/multicast.h"

#include <string>
#include <vector>

namespace platform {

enum class AdUnit { interstitial, banner, rewarded_video };
enum class BannerSize { standard };
enum class BannerPosition { top, bottom };

// Details of one served ad.
struct AdInfo {
    std::string ad_unit;
    std::string network;
    std::string placement;
    double revenue = 0;
    // The network layer's text form.
    std::string text() const;
};

struct AdError {
    int code = 0;
    std::string description;
    // The network layer's text form.
    std::string text() const;
};

// The reward tied to a rewarded placement.
struct AdPlacement {
    std::string reward_name;
    int reward_amount = 0;
    std::string placement_name;
    std::string text() const;
};

// The network's events. Records are passed by pointer where the event may
// arrive without one.
struct AdEvents {
    Multicast<> sdk_initialized;

    Multicast<const AdInfo*> banner_loaded;
    Multicast<const AdError&> banner_failed_to_load;
    Multicast<const AdInfo*> banner_clicked;
    Multicast<const AdInfo*> banner_screen_presented;
    Multicast<const AdInfo*> banner_screen_dismissed;
    Multicast<const AdInfo*> banner_left_application;

    Multicast<> interstitial_ready;
    Multicast<const AdError&> interstitial_failed_to_load;
    Multicast<> interstitial_shown;
    Multicast<const AdError&> interstitial_show_failed;
    Multicast<> interstitial_clicked;
    Multicast<> interstitial_opened;
    Multicast<> interstitial_closed;

    Multicast<> rewarded_opened;
    Multicast<const AdPlacement*> rewarded_clicked;
    Multicast<> rewarded_closed;
    Multicast<bool> rewarded_availability_changed;
    Multicast<> rewarded_started;
    Multicast<> rewarded_ended;
    Multicast<const AdPlacement*> rewarded_rewarded;
    Multicast<const AdError*> rewarded_show_failed;

    // All subscriptions across the events.
    std::size_t subscription_count() const;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    virtual void init(const std::string& app_key, const std::vector<AdUnit>& units) = 0;
    virtual void validate_integration() = 0;
    virtual void set_paused(bool paused) = 0;

    virtual void load_banner(BannerSize size, BannerPosition position) = 0;
    virtual void display_banner() = 0;
    virtual void hide_banner() = 0;

    virtual bool is_interstitial_ready() = 0;
    virtual void load_interstitial() = 0;
    virtual void show_interstitial() = 0;

    virtual bool is_rewarded_available() = 0;
    virtual void load_rewarded() = 0;
    virtual void show_rewarded() = 0;

    virtual AdEvents& events() = 0;
};

} // namespace platform
