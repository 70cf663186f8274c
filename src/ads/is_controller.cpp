/*
 * Runs the app's ads: it starts the network's SDK, requests and shows banners, interstitials and
 * rewarded videos, and turns the network's answers into log lines and events of its own.
 * Initialize subscribes the handlers through one table and starts the network. After that, control
 * comes back through the handlers, some of which request the next interstitial or raise an event
 * for other subscribers. The interstitial methods share one flag that decides whether the network
 * is asked about readiness at all, while the rewarded ones ask it every time. The teardown has to
 * remove the handlers, since the network's callbacks are bound to this controller.
 */
#include "ads/is_controller.h"

#include "platform/log.h"
#include "platform/services.h"

#include <string>
#include <type_traits>

namespace Tarnowick::Ads {

namespace {

// Looked up through the services on every call and not kept, so no reference to the network is
// stored in the controller.
platform::AdNetwork& network() { return platform::services().ads(); }
platform::AdEvents& events() { return network().events(); }

// Absent records log the prefix alone, its trailing blank kept.
std::string info_text(const platform::AdInfo* info) { return info ? info->text() : std::string(); }

// Code first, then the text: code 7 with description "no ad" gives "7 no ad".
std::string error_text(const platform::AdError& error) { return std::to_string(error.code) + " " + error.description; }

} // namespace

// Every (event, handler) pair the controller keeps at the network. A group
// is subscribed at its step of the set-up and removed at its step of the
// teardown, in table order both times.
struct ISController::Handlers {
    using C = ISController;
    using Ev = platform::AdEvents;
    enum class Change { subscribe, unsubscribe };
    using Apply = void (*)(ISController& controller, Change change);
    // A plain function pointer gives every row the same type, although the events differ in their
    // callback signatures.
    struct Entry {
        EventGroup group;
        Apply apply;
    };

    // Instantiated once for each pair in the table. Event is a pointer to a member of AdEvents,
    // and the callback type is taken from that member, so a handler has to suit its event's
    // signature to compile.
    template <auto Event, auto Handler>
    static void apply(ISController& controller, Change change)
    {
        // Bound by reference so that the change reaches the network's own event and not a copy.
        auto& event = events().*Event;
        using Callback = typename std::remove_reference_t<decltype(event)>::Callback;
        // Built afresh for subscribing and for unsubscribing. Removal therefore depends on a
        // callback with the same handler and controller matching the one added earlier, not on
        // keeping the first object.
        const Callback callback = Callback::template bind<Handler>(&controller);
        if (change == Change::subscribe)
            event += callback;
        else
            event -= callback;
    }

    // Turns a pair known at compile time into a table row: the group is stored as given, and the
    // pair survives only as the address of its own apply instantiation.
    template <auto Event, auto Handler>
    static constexpr Entry entry(EventGroup group)
    {
        return {group, &apply<Event, Handler>};
    }

    static const Entry table[];

    static void change(ISController& controller, EventGroup group, Change change);
};

// A handler is reached from the network only through its row here. One new row covers both
// subscribing and unsubscribing, provided its group is the one whose set-up step should add it.
const ISController::Handlers::Entry ISController::Handlers::table[] = {
    entry<&Ev::sdk_initialized, &C::OnSdkInitialized>(EventGroup::sdk),

    entry<&Ev::banner_loaded, &C::OnBannerLoaded>(EventGroup::banner),
    entry<&Ev::banner_failed_to_load, &C::OnBannerFailedToLoad>(EventGroup::banner),
    entry<&Ev::banner_clicked, &C::OnBannerClicked>(EventGroup::banner),
    entry<&Ev::banner_screen_presented, &C::OnBannerScreenPresented>(EventGroup::banner),
    entry<&Ev::banner_screen_dismissed, &C::OnBannerScreenDismissed>(EventGroup::banner),
    entry<&Ev::banner_left_application, &C::OnBannerLeftApplication>(EventGroup::banner),

    entry<&Ev::interstitial_ready, &C::OnInterstitialReady>(EventGroup::interstitial),
    entry<&Ev::interstitial_failed_to_load, &C::OnInterstitialFailedToLoad>(EventGroup::interstitial),
    entry<&Ev::interstitial_shown, &C::OnInterstitialShown>(EventGroup::interstitial),
    entry<&Ev::interstitial_show_failed, &C::OnInterstitialShowFailed>(EventGroup::interstitial),
    entry<&Ev::interstitial_clicked, &C::OnInterstitialClicked>(EventGroup::interstitial),
    entry<&Ev::interstitial_opened, &C::OnInterstitialOpened>(EventGroup::interstitial),
    entry<&Ev::interstitial_closed, &C::OnInterstitialClosed>(EventGroup::interstitial),

    entry<&Ev::rewarded_opened, &C::OnRewardedVideoAdOpened>(EventGroup::rewarded),
    entry<&Ev::rewarded_clicked, &C::OnRewardedVideoAdClicked>(EventGroup::rewarded),
    entry<&Ev::rewarded_closed, &C::OnRewardedVideoAdClosed>(EventGroup::rewarded),
    entry<&Ev::rewarded_availability_changed, &C::OnRewardedVideoAvailabilityChanged>(EventGroup::rewarded),
    entry<&Ev::rewarded_started, &C::OnRewardedVideoAdStarted>(EventGroup::rewarded),
    entry<&Ev::rewarded_ended, &C::OnRewardedVideoAdEnded>(EventGroup::rewarded),
    entry<&Ev::rewarded_rewarded, &C::OnRewardedVideoAdRewarded>(EventGroup::rewarded),
    entry<&Ev::rewarded_show_failed, &C::OnRewardedVideoAdShowFailed>(EventGroup::rewarded),
};

void ISController::Handlers::change(ISController& controller, EventGroup group, Change change)
{
    // Goes through the whole table and skips other groups, so rows of one group need not stand
    // together; their relative order is still the order of subscription.
    for (const Entry& e : table) {
        if (e.group == group)
            e.apply(controller, change);
    }
}

void ISController::Initialize()
{
    // A key already in the field wins. Otherwise the app's key is written into the field, so it
    // stays there for later reads.
    if (appKey.empty())
        appKey = platform::services().app().ad_key();
    // Subscribed before init, so the handler is in place however soon the network reports that it
    // is ready.
    Handlers::change(*this, EventGroup::sdk, Handlers::Change::subscribe);
    network().init(appKey,
                   {platform::AdUnit::interstitial, platform::AdUnit::banner, platform::AdUnit::rewarded_video});
    // The banner and interstitial steps also send a first request; the rewarded step only
    // subscribes.
    InitializeBanner();
    InitializeInterstitial();
    InitializeRewarded();
}

// Requests an interstitial again once the SDK is up, in addition to the request made during
// set-up. With the availability flag cleared by then, that request goes out without a readiness
// check.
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
    Handlers::change(*this, EventGroup::banner, Handlers::Change::subscribe);
}

void ISController::UnsubscribeBanner() { Handlers::change(*this, EventGroup::banner, Handlers::Change::unsubscribe); }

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
    // Unlike the banner step, this subscribes before requesting, so the answer finds its handlers
    // without relying on when it is delivered.
    Handlers::change(*this, EventGroup::interstitial, Handlers::Change::subscribe);
    // Still available here, so an interstitial the network already holds
    // spares this request.
    LoadInterstitial();
    // Cleared only after the request above, which reads it. From here on LoadInterstitial skips
    // the readiness question and IsReadyInterstitial answers false.
    _isAvaibleInterstitial = false;
}

void ISController::UnsubscribeInterstitial()
{
    Handlers::change(*this, EventGroup::interstitial, Handlers::Change::unsubscribe);
}

// Returns without a request only when the flag is set and the network holds an ad. Flag set but
// nothing ready, or flag cleared: a request is sent.
void ISController::LoadInterstitial()
{
    // Readiness is asked only while the availability flag holds.
    if (_isAvaibleInterstitial && network().is_interstitial_ready())
        return;
    network().load_interstitial();
}

bool ISController::IsReadyInterstitial()
{
    // A cleared flag answers no even if the network holds an interstitial.
    if (!_isAvaibleInterstitial)
        return false;
    return network().is_interstitial_ready();
}

void ISController::ShowInterstitial()
{
    // Readiness is not checked here. A show that fails is reported later through
    // OnInterstitialShowFailed, so the log line below records the attempt, not its success.
    network().show_interstitial();
    platform::log_message("Show Interstitial");
}

// Starts no timer: it only clears the flag, which makes IsReadyInterstitial answer false and lets
// LoadInterstitial request without asking.
void ISController::RestartInterstitialInterval() { _isAvaibleInterstitial = false; }

void ISController::OnInterstitialReady() { platform::log_message("Interstitial is ready"); }

void ISController::OnInterstitialFailedToLoad(const platform::AdError& error)
{
    platform::log_warning("Interstitial is failed to load " + error_text(error));
    // Each failed load leads straight to another request.
    LoadInterstitial();
}

void ISController::OnInterstitialShown() { platform::log_message("Interstitial is shown"); }

void ISController::OnInterstitialShowFailed(const platform::AdError& error)
{
    platform::log_warning("Interstitial is failed to show " + error_text(error));
    // The replacement is requested before the event is raised, so subscribers run with the next
    // load already asked for.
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
    // The closed ad is used up, so the next one is requested first and subscribers are told
    // afterwards.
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
    Handlers::change(*this, EventGroup::rewarded, Handlers::Change::subscribe);
}

void ISController::UnsubscribeRewarded()
{
    Handlers::change(*this, EventGroup::rewarded, Handlers::Change::unsubscribe);
}

void ISController::LoadRewarded()
{
    // No flag is involved, unlike LoadInterstitial: a video the network already holds always
    // spares the request.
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

// The news is not stored, because IsReadyRewarded and LoadRewarded ask the network at the moment
// they need to know.
void ISController::OnRewardedVideoAvailabilityChanged(bool available) { (void)available; }

void ISController::OnRewardedVideoAdStarted()
{
    platform::log_message("Rewarded start");
    // The shown event follows the start of the video, not the opening of its screen, which is only
    // logged.
    m_RewardedShown.raise();
}

void ISController::OnRewardedVideoAdEnded() { platform::log_message("Rewarded is ended"); }

void ISController::OnRewardedVideoAdRewarded(const platform::AdPlacement* placement)
{
    (void)placement;
    platform::log_message("Rewarded is completed");
    // Completion is an event separate from closing, so a subscriber granting a reward should
    // listen to this one. The placement is not passed on.
    m_RewardedCompleted.raise();
}

void ISController::OnRewardedVideoAdShowFailed(const platform::AdError* error)
{
    // The error may be null here, in which case the line ends after "because of ".
    platform::log_warning("Rewarded is failed to show because of " + (error ? error->text() : std::string()));
    m_RewardedShowFailed.raise();
}

// --- moments

void ISController::on_pause(bool paused) { network().set_paused(paused); }

// Removes the groups in the order Initialize added them: SDK, banner, interstitial, rewarded. A
// callback left behind would still point at this controller after its end.
void ISController::on_destroy()
{
    // The seven lists are left alone: each subscriber removes its own entry.
    Handlers::change(*this, EventGroup::sdk, Handlers::Change::unsubscribe);
    UnsubscribeBanner();
    UnsubscribeInterstitial();
    UnsubscribeRewarded();
}

platform::TypeInfo ISController::type_info()
{
    using C = ISController;
    // Scene files name component types by their registered string, as the benchmark scenes do with
    // "bench::Idle". These strings are separate from the C++ identifiers, so renaming a member
    // does not require changing its string, while changing a string breaks whatever refers to it.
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
