#include "ads/is_controller.h"

#include "platform/log.h"
#include "platform/services.h"

#include <string>

namespace Tarnowick::Ads {

namespace {

platform::AdNetwork& network() { return platform::services().ads(); }
platform::AdEvents& events() { return network().events(); }

// Absent records log the prefix alone, its trailing blank kept.
std::string info_text(const platform::AdInfo* info) { return info ? info->text() : std::string(); }

std::string error_text(const platform::AdError& error)
{
    return std::to_string(error.code) + " " + error.description;
}

} // namespace

std::string ISController::s_default_app_key = ISController::builtin_app_key;

const std::string& ISController::default_app_key() { return s_default_app_key; }
void ISController::set_default_app_key(std::string key) { s_default_app_key = std::move(key); }

void ISController::Initialize()
{
    events().sdk_initialized += platform::Delegate<>::bind<&ISController::OnSdkInitialized>(this);
    network().init(appKey, {platform::AdUnit::interstitial, platform::AdUnit::banner,
                            platform::AdUnit::rewarded_video});
    InitializeBanner();
    InitializeInterstitial();
    InitializeRewarded();
}

void ISController::OnSdkInitialized()
{
    network().validate_integration();
    LoadInterstitial();
    platform::log_message("SDK initialized");
}

// --- banner

void ISController::InitializeBanner()
{
    // The answer to this request is delivered from the frame loop, so the
    // handlers subscribed just after still receive it.
    network().load_banner(platform::BannerSize::standard, platform::BannerPosition::top);
    auto& ev = events();
    ev.banner_loaded += platform::Delegate<const platform::AdInfo*>::bind<&ISController::OnBannerLoaded>(this);
    ev.banner_failed_to_load +=
        platform::Delegate<const platform::AdError&>::bind<&ISController::OnBannerFailedToLoad>(this);
    ev.banner_clicked += platform::Delegate<const platform::AdInfo*>::bind<&ISController::OnBannerClicked>(this);
    ev.banner_screen_presented +=
        platform::Delegate<const platform::AdInfo*>::bind<&ISController::OnBannerScreenPresented>(this);
    ev.banner_screen_dismissed +=
        platform::Delegate<const platform::AdInfo*>::bind<&ISController::OnBannerScreenDismissed>(this);
    ev.banner_left_application +=
        platform::Delegate<const platform::AdInfo*>::bind<&ISController::OnBannerLeftApplication>(this);
}

void ISController::UnsubscribeBanner()
{
    auto& ev = events();
    ev.banner_loaded -= platform::Delegate<const platform::AdInfo*>::bind<&ISController::OnBannerLoaded>(this);
    ev.banner_failed_to_load -=
        platform::Delegate<const platform::AdError&>::bind<&ISController::OnBannerFailedToLoad>(this);
    ev.banner_clicked -= platform::Delegate<const platform::AdInfo*>::bind<&ISController::OnBannerClicked>(this);
    ev.banner_screen_presented -=
        platform::Delegate<const platform::AdInfo*>::bind<&ISController::OnBannerScreenPresented>(this);
    ev.banner_screen_dismissed -=
        platform::Delegate<const platform::AdInfo*>::bind<&ISController::OnBannerScreenDismissed>(this);
    ev.banner_left_application -=
        platform::Delegate<const platform::AdInfo*>::bind<&ISController::OnBannerLeftApplication>(this);
}

void ISController::ShowBanner() { network().display_banner(); }
void ISController::HideBanner() { network().hide_banner(); }

void ISController::OnBannerLoaded(const platform::AdInfo* info)
{
    platform::log_message("Banner is loaded " + info_text(info));
}

void ISController::OnBannerFailedToLoad(const platform::AdError& error)
{
    platform::log_warning("Banner is failed to load " + error_text(error));
}

void ISController::OnBannerClicked(const platform::AdInfo* info)
{
    platform::log_message("Banner is being clicked " + info_text(info));
}

void ISController::OnBannerScreenPresented(const platform::AdInfo* info)
{
    platform::log_message("banner screen presented " + info_text(info));
}

void ISController::OnBannerScreenDismissed(const platform::AdInfo* info)
{
    platform::log_message("banner screen dismissed " + info_text(info));
}

void ISController::OnBannerLeftApplication(const platform::AdInfo* info)
{
    platform::log_message("banner left app " + info_text(info));
}

void ISController::OnBannerShown() { platform::log_message("Banner is shown"); }
void ISController::OnBannerExpired() { platform::log_message("Banner is being expired"); }

// --- interstitial

void ISController::InitializeInterstitial()
{
    auto& ev = events();
    ev.interstitial_ready += platform::Delegate<>::bind<&ISController::OnInterstitialReady>(this);
    ev.interstitial_failed_to_load +=
        platform::Delegate<const platform::AdError&>::bind<&ISController::OnInterstitialFailedToLoad>(this);
    ev.interstitial_shown += platform::Delegate<>::bind<&ISController::OnInterstitialShown>(this);
    ev.interstitial_show_failed +=
        platform::Delegate<const platform::AdError&>::bind<&ISController::OnInterstitialShowFailed>(this);
    ev.interstitial_clicked += platform::Delegate<>::bind<&ISController::OnInterstitialClicked>(this);
    ev.interstitial_opened += platform::Delegate<>::bind<&ISController::OnInterstitialOpened>(this);
    ev.interstitial_closed += platform::Delegate<>::bind<&ISController::OnInterstitialClosed>(this);
    // Still available here, so an interstitial the network already holds
    // spares this request.
    LoadInterstitial();
    _isAvaibleInterstitial = false;
}

void ISController::UnsubscribeInterstitial()
{
    auto& ev = events();
    ev.interstitial_ready -= platform::Delegate<>::bind<&ISController::OnInterstitialReady>(this);
    ev.interstitial_failed_to_load -=
        platform::Delegate<const platform::AdError&>::bind<&ISController::OnInterstitialFailedToLoad>(this);
    ev.interstitial_shown -= platform::Delegate<>::bind<&ISController::OnInterstitialShown>(this);
    ev.interstitial_show_failed -=
        platform::Delegate<const platform::AdError&>::bind<&ISController::OnInterstitialShowFailed>(this);
    ev.interstitial_clicked -= platform::Delegate<>::bind<&ISController::OnInterstitialClicked>(this);
    ev.interstitial_opened -= platform::Delegate<>::bind<&ISController::OnInterstitialOpened>(this);
    ev.interstitial_closed -= platform::Delegate<>::bind<&ISController::OnInterstitialClosed>(this);
}

void ISController::LoadInterstitial()
{
    // Readiness is asked only while the availability flag holds.
    if (_isAvaibleInterstitial && network().is_interstitial_ready())
        return;
    network().load_interstitial();
}

bool ISController::IsReadyInterstitial()
{
    if (!_isAvaibleInterstitial)
        return false;
    return network().is_interstitial_ready();
}

void ISController::ShowInterstitial()
{
    network().show_interstitial();
    platform::log_message("Show Interstitial");
}

void ISController::RestartInterstitialInterval() { _isAvaibleInterstitial = false; }

void ISController::OnInterstitialReady() { platform::log_message("Interstitial is ready"); }

void ISController::OnInterstitialFailedToLoad(const platform::AdError& error)
{
    platform::log_warning("Interstitial is failed to load " + error_text(error));
    LoadInterstitial();
}

void ISController::OnInterstitialShown() { platform::log_message("Interstitial is shown"); }

void ISController::OnInterstitialShowFailed(const platform::AdError& error)
{
    platform::log_warning("Interstitial is failed to show " + error_text(error));
    LoadInterstitial();
    m_InterstitialShowFailed.raise();
}

void ISController::OnInterstitialClicked() { platform::log_message("Interstitial is being clicked"); }

void ISController::OnInterstitialOpened()
{
    platform::log_message("interstitial opened");
    m_InterstitialOpened.raise();
}

void ISController::OnInterstitialClosed()
{
    platform::log_message("Interstitial is Closed");
    LoadInterstitial();
    m_InterstitialClosed.raise();
}

void ISController::OnInterstitialLoaded(bool isPrecache)
{
    (void)isPrecache;
    platform::log_message("Interstitial is loaded");
}

void ISController::OnInterstitialExpired() { platform::log_message("Interstitial is being expired"); }

// --- rewarded video

void ISController::InitializeRewarded()
{
    // No load here: the start-up sequence asks for the first video.
    auto& ev = events();
    ev.rewarded_opened += platform::Delegate<>::bind<&ISController::OnRewardedVideoAdOpened>(this);
    ev.rewarded_clicked +=
        platform::Delegate<const platform::AdPlacement*>::bind<&ISController::OnRewardedVideoAdClicked>(this);
    ev.rewarded_closed += platform::Delegate<>::bind<&ISController::OnRewardedVideoAdClosed>(this);
    ev.rewarded_availability_changed +=
        platform::Delegate<bool>::bind<&ISController::OnRewardedVideoAvailabilityChanged>(this);
    ev.rewarded_started += platform::Delegate<>::bind<&ISController::OnRewardedVideoAdStarted>(this);
    ev.rewarded_ended += platform::Delegate<>::bind<&ISController::OnRewardedVideoAdEnded>(this);
    ev.rewarded_rewarded +=
        platform::Delegate<const platform::AdPlacement*>::bind<&ISController::OnRewardedVideoAdRewarded>(this);
    ev.rewarded_show_failed +=
        platform::Delegate<const platform::AdError*>::bind<&ISController::OnRewardedVideoAdShowFailed>(this);
}

void ISController::UnsubscribeRewarded()
{
    auto& ev = events();
    ev.rewarded_opened -= platform::Delegate<>::bind<&ISController::OnRewardedVideoAdOpened>(this);
    ev.rewarded_clicked -=
        platform::Delegate<const platform::AdPlacement*>::bind<&ISController::OnRewardedVideoAdClicked>(this);
    ev.rewarded_closed -= platform::Delegate<>::bind<&ISController::OnRewardedVideoAdClosed>(this);
    ev.rewarded_availability_changed -=
        platform::Delegate<bool>::bind<&ISController::OnRewardedVideoAvailabilityChanged>(this);
    ev.rewarded_started -= platform::Delegate<>::bind<&ISController::OnRewardedVideoAdStarted>(this);
    ev.rewarded_ended -= platform::Delegate<>::bind<&ISController::OnRewardedVideoAdEnded>(this);
    ev.rewarded_rewarded -=
        platform::Delegate<const platform::AdPlacement*>::bind<&ISController::OnRewardedVideoAdRewarded>(this);
    ev.rewarded_show_failed -=
        platform::Delegate<const platform::AdError*>::bind<&ISController::OnRewardedVideoAdShowFailed>(this);
}

void ISController::LoadRewarded()
{
    if (network().is_rewarded_available())
        return;
    network().load_rewarded();
}

bool ISController::IsReadyRewarded() { return network().is_rewarded_available(); }

void ISController::ShowRewarded() { network().show_rewarded(); }

void ISController::OnRewardedVideoAdOpened() { platform::log_message("Rewarded opened"); }

void ISController::OnRewardedVideoAdClicked(const platform::AdPlacement* placement)
{
    (void)placement;
    platform::log_message("Rewarded clicked");
}

void ISController::OnRewardedVideoAdClosed()
{
    platform::log_message("Rewarded closed");
    m_RewardedClosed.raise();
}

void ISController::OnRewardedVideoAvailabilityChanged(bool available) { (void)available; }

void ISController::OnRewardedVideoAdStarted()
{
    platform::log_message("Rewarded start");
    m_RewardedShown.raise();
}

void ISController::OnRewardedVideoAdEnded() { platform::log_message("Rewarded is ended"); }

void ISController::OnRewardedVideoAdRewarded(const platform::AdPlacement* placement)
{
    (void)placement;
    platform::log_message("Rewarded is completed");
    m_RewardedCompleted.raise();
}

void ISController::OnRewardedVideoAdShowFailed(const platform::AdError* error)
{
    platform::log_warning("Rewarded is failed to show because of " + (error ? error->text() : std::string()));
    m_RewardedShowFailed.raise();
}

// --- moments

void ISController::on_pause(bool paused) { network().set_paused(paused); }

void ISController::on_destroy()
{
    // The seven lists are left alone: each subscriber removes its own entry.
    events().sdk_initialized -= platform::Delegate<>::bind<&ISController::OnSdkInitialized>(this);
    UnsubscribeBanner();
    UnsubscribeInterstitial();
    UnsubscribeRewarded();
}

platform::TypeInfo ISController::type_info()
{
    using C = ISController;
    return platform::TypeBuilder<C>("Tarnowick::Ads::ISController")
        .field("appKey", &C::appKey)
        .field("_isAvaibleInterstitial", &C::_isAvaibleInterstitial)
        .operation("Initialize", &C::Initialize)
        .operation("ShowBanner", &C::ShowBanner)
        .operation("HideBanner", &C::HideBanner)
        .operation("LoadInterstitial", &C::LoadInterstitial)
        .operation("ShowInterstitial", &C::ShowInterstitial)
        .operation("RestartInterstitialInterval", &C::RestartInterstitialInterval)
        .operation("LoadRewarded", &C::LoadRewarded)
        .operation("ShowRewarded", &C::ShowRewarded)
        .build();
}

} // namespace Tarnowick::Ads
