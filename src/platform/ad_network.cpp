/*
 * Builds one-line texts from ad records and totals the subscriptions held across the ad events,
 * changing none of them.
 */
#include "platform/ad_network.h"

#include <sstream>

namespace platform {

std::string AdInfo::text() const
{
    std::ostringstream out;
    // The stream's default format keeps six significant digits of revenue, so 0.0123456789 prints
    // as 0.0123457. The strings go in unquoted and unescaped.
    out << "{adUnit: " << ad_unit << ", network: " << network << ", placement: " << placement
        << ", revenue: " << revenue << "}";
    return out.str();
}

// Code 7 with "no fill" gives "7 : no fill"; an empty description still leaves the separator, as
// in "7 : ".
std::string AdError::text() const { return std::to_string(code) + " : " + description; }

std::string AdPlacement::text() const
{
    return "{reward: " + reward_name + ", amount: " + std::to_string(reward_amount) + ", placement: " + placement_name +
           "}";
}

std::size_t AdEvents::subscription_count() const
{
    // Summed by hand, so an event added to AdEvents goes uncounted until it is added here too.
    return sdk_initialized.size() + banner_loaded.size() + banner_failed_to_load.size() + banner_clicked.size() +
           banner_screen_presented.size() + banner_screen_dismissed.size() + banner_left_application.size() +
           interstitial_ready.size() + interstitial_failed_to_load.size() + interstitial_shown.size() +
           interstitial_show_failed.size() + interstitial_clicked.size() + interstitial_opened.size() +
           interstitial_closed.size() + rewarded_opened.size() + rewarded_clicked.size() + rewarded_closed.size() +
           rewarded_availability_changed.size() + rewarded_started.size() + rewarded_ended.size() +
           rewarded_rewarded.size() + rewarded_show_failed.size();
}

} // namespace platform
