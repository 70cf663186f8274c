// ISController: the one way the app drives the ad network. It starts the
// network, requests and shows the banner, loads and shows interstitials and
// rewarded videos, logs the network's events and turns seven of them into
// notification lists that other components subscribe to.
#pragma once

#include "platform/ad_network.h"
#include "platform/component.h"
#include "platform/multicast.h"
#include "platform/registry.h"

#include <string>

namespace Tarnowick::Ads {

class ISController : public platform::Component {
public:
    // Application key at the ad network. Empty unless the scene sets one:
    // Initialize then takes the app's own (platform app info) and keeps it here.
    std::string appKey;

    // Interstitial availability: true until the interstitial set-up ends.
    bool _isAvaibleInterstitial = true;

    // Notification lists: a subscriber reads the list, appends (or removes)
    // its callback and stores the list back.
    platform::ActionList InterstitialShowFailed() const { return m_InterstitialShowFailed; }
    void set_InterstitialShowFailed(platform::ActionList list) { m_InterstitialShowFailed = std::move(list); }
    platform::ActionList InterstitialClosed() const { return m_InterstitialClosed; }
    void set_InterstitialClosed(platform::ActionList list) { m_InterstitialClosed = std::move(list); }
    platform::ActionList InterstitialOpened() const { return m_InterstitialOpened; }
    void set_InterstitialOpened(platform::ActionList list) { m_InterstitialOpened = std::move(list); }
    platform::ActionList RewardedShown() const { return m_RewardedShown; }
    void set_RewardedShown(platform::ActionList list) { m_RewardedShown = std::move(list); }
    platform::ActionList RewardedShowFailed() const { return m_RewardedShowFailed; }
    void set_RewardedShowFailed(platform::ActionList list) { m_RewardedShowFailed = std::move(list); }
    platform::ActionList RewardedCompleted() const { return m_RewardedCompleted; }
    void set_RewardedCompleted(platform::ActionList list) { m_RewardedCompleted = std::move(list); }
    platform::ActionList RewardedClosed() const { return m_RewardedClosed; }
    void set_RewardedClosed(platform::ActionList list) { m_RewardedClosed = std::move(list); }

    // Starts the network and all event wiring; once per instance, first.
    void Initialize();

    void ShowBanner();
    void HideBanner();

    void LoadInterstitial();
    bool IsReadyInterstitial();
    void ShowInterstitial();
    void RestartInterstitialInterval();

    void LoadRewarded();
    bool IsReadyRewarded();
    void ShowRewarded();

    // Banner events.
    void OnBannerLoaded(const platform::AdInfo* info);
    void OnBannerFailedToLoad(const platform::AdError& error);
    void OnBannerClicked(const platform::AdInfo* info);
    void OnBannerScreenPresented(const platform::AdInfo* info);
    void OnBannerScreenDismissed(const platform::AdInfo* info);
    void OnBannerLeftApplication(const platform::AdInfo* info);
    // Not subscribed to any event.
    void OnBannerShown();
    void OnBannerExpired();

    // Interstitial events.
    void OnInterstitialReady();
    void OnInterstitialFailedToLoad(const platform::AdError& error);
    void OnInterstitialShown();
    void OnInterstitialShowFailed(const platform::AdError& error);
    void OnInterstitialClicked();
    void OnInterstitialOpened();
    void OnInterstitialClosed();
    // Not subscribed to any event.
    void OnInterstitialLoaded(bool isPrecache);
    void OnInterstitialExpired();

    static platform::TypeInfo type_info();

protected:
    void on_pause(bool paused) override;
    void on_destroy() override;

private:
    // The handlers kept at the network, each in one group of the set-up;
    // one table serves subscription and teardown alike.
    enum class EventGroup { sdk, banner, interstitial, rewarded };
    struct Handlers;

    void OnSdkInitialized();
    void InitializeBanner();
    void UnsubscribeBanner();
    void InitializeInterstitial();
    void UnsubscribeInterstitial();
    void InitializeRewarded();
    void UnsubscribeRewarded();

    void OnRewardedVideoAdOpened();
    void OnRewardedVideoAdClicked(const platform::AdPlacement* placement);
    void OnRewardedVideoAdClosed();
    void OnRewardedVideoAvailabilityChanged(bool available);
    void OnRewardedVideoAdStarted();
    void OnRewardedVideoAdEnded();
    void OnRewardedVideoAdRewarded(const platform::AdPlacement* placement);
    void OnRewardedVideoAdShowFailed(const platform::AdError* error);

    platform::ActionList m_InterstitialShowFailed;
    platform::ActionList m_InterstitialClosed;
    platform::ActionList m_InterstitialOpened;
    platform::ActionList m_RewardedShown;
    platform::ActionList m_RewardedShowFailed;
    platform::ActionList m_RewardedCompleted;
    platform::ActionList m_RewardedClosed;
};

} // namespace Tarnowick::Ads
