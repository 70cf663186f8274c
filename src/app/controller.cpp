/*
 * Drives the main scene by showing and hiding screen nodes, with adverts deciding when some
 * switches happen. on_create subscribes to the ad controller's close notifications: an
 * interstitial's close sets interIsShow, which releases a waiting loadScene routine, and a
 * rewarded video's close starts the work that isDown or a skin flag has asked for. Back, LoadScene
 * and LoadingFile each advance the switch counter, so an older waiting routine drops out. LoadA
 * steers the install button: true leads to the reward gate, and load clears it when the progress
 * ends.
 */
#include "app/controller.h"

#include "ads/is_controller.h"
#include "app/screens.h"
#include "catalog/display_language.h"
#include "install/progress_steps.h"
#include "platform/log.h"
#include "platform/multicast.h"
#include "skins/save_skin.h"

#include <string>

namespace Tarnowick::Ads {

bool Controller::interIsShow = false;
bool Controller::isDown = false;
bool Controller::LoadA = false;
std::uint64_t Controller::m_switch_generation = 0;

// --- wiring to the ad controller

void Controller::on_create()
{
    // Initialize has to come before any other use of the ad controller. The list getters return
    // copies, so each list must be stored back for the subscription to count.
    _ISController->Initialize();
    platform::ActionList rewarded = _ISController->RewardedClosed();
    rewarded += platform::Action::bind<&Controller::onRewardedVideoFinished>(this);
    _ISController->set_RewardedClosed(rewarded);
    platform::ActionList closed = _ISController->InterstitialClosed();
    closed += platform::Action::bind<&Controller::OnInterstitialClosed>(this);
    _ISController->set_InterstitialClosed(closed);
}

void Controller::on_destroy()
{
    // Binds the same method and object as on_create so that the matching entry is removed;
    // otherwise the ad controller would keep a callback to a destroyed object.
    platform::ActionList rewarded = _ISController->RewardedClosed();
    rewarded -= platform::Action::bind<&Controller::onRewardedVideoFinished>(this);
    _ISController->set_RewardedClosed(rewarded);
    platform::ActionList closed = _ISController->InterstitialClosed();
    closed -= platform::Action::bind<&Controller::OnInterstitialClosed>(this);
    _ISController->set_InterstitialClosed(closed);
}

void Controller::OnInterstitialClosed()
{
    _ISController->LoadInterstitial();
    interIsShow = true;
}

// --- start-up

void Controller::on_first_run()
{
    ads = false;
    LoadA = true;
    interIsShow = false;
    isDown = false;
    start(Splash1());
}

// Start-up takes 3 + 5 + 7 = 15 s. The adverts are requested after 8 s, which leaves them 7 s to
// load before the first screen.
platform::StepRoutine Controller::Splash1()
{
    auto first = platform::wait_seconds(3);
    co_await first;
    auto second = platform::wait_seconds(5);
    co_await second;
    _ISController->LoadInterstitial();
    _ISController->LoadRewarded();
    auto third = platform::wait_seconds(7);
    co_await third;
    start2scene();
}

void Controller::start2scene()
{
    backAds->set_shown(true);
    _ISController->ShowBanner();
    s1->set_shown(false);
    s2->set_shown(true);
}

// --- screen switches

void Controller::hide_all_screens() { hide_screens(s1, s2, s3, s4, s5, s6, s7, s8, s9, s10); }

void Controller::Back(const platform::Ref<platform::UiNode>& scene)
{
    note_switch();
    hide_all_screens();
    scene->set_shown(true);
}

void Controller::LoadScene(const platform::Ref<platform::UiNode>& scene)
{
    note_switch();
    // Cleared before the advert is shown, so that an earlier close cannot release the new routine
    // at once.
    interIsShow = false;
    if (ads) {
        _ISController->ShowInterstitial();
        start(loadScene(scene));
    } else {
        hide_all_screens();
        scene->set_shown(true);
    }
    // As ads is false at first run, calls 1, 3 and 5 switch plainly while calls 2, 4 and 6 wait
    // for an interstitial.
    ads = !ads;
}

// Takes sc by value because the routine outlives the LoadScene call whose reference it was given.
platform::StepRoutine Controller::loadScene(platform::Ref<platform::UiNode> sc)
{
    // If this routine holds 4 and Back then moves the counter to 5, the wait ends and the check
    // below leaves the screens to the newer switch.
    const std::uint64_t generation = m_switch_generation;
    auto closed = platform::wait_until([generation] { return interIsShow || generation != m_switch_generation; });
    co_await closed;
    // A later switch was made while this one waited for its interstitial.
    if (generation != m_switch_generation)
        co_return;
    hide_all_screens();
    sc->set_shown(true);
    interIsShow = false;
    auto settle = platform::wait_seconds(0.1);
    co_await settle;
}

// --- installation gate

void Controller::LoadingFile()
{
    // At the gate a press only arms isDown and shows s10; the progress starts when a rewarded
    // video closes. After a finished progress it opens s8 instead, and the next press is gated
    // again.
    if (LoadA) {
        isDown = true;
        Back(s10);
    } else {
        note_switch();
        hide_screens(s1, s2, s3, s4, s5, s6, s7);
        s8->set_shown(true);
        s9->set_shown(false);
        s10->set_shown(false);
        LoadA = true;
    }
}

void Controller::loadFile()
{
    start(load());
    isDown = false;
}

platform::StepRoutine Controller::load()
{
    // LoadA falls only in the end callback, which is what lets ProgressScreenButton act again.
    return progress_steps(
        0.05, [this](float value) { loadingImage->set_fill(value); },
        [this] {
            btnText->set_text("INSTALL");
            LoadA = false;
        });
}

// --- reward dispatch

void Controller::onRewardedVideoFinished()
{
    platform::log_message("onRewardedVideoFinished");
    // A pending installation goes first and returns, so skin flags already set wait for a later
    // video.
    if (isDown) {
        start(load());
        start(saveskin->save2());
        start(e());
        isDown = false;
        Back(s7);
        return;
    }
    // One closed video serves one request, the lowest-numbered skin first.
    if (SaveSkin::isSkin1) {
        start(saveskin->save1());
        SaveSkin::isSkin1 = false;
    } else if (SaveSkin::isSkin2) {
        start(saveskin->save2());
        SaveSkin::isSkin2 = false;
    } else if (SaveSkin::isSkin3) {
        start(saveskin->save3());
        SaveSkin::isSkin3 = false;
    } else if (SaveSkin::isSkin4) {
        start(saveskin->save4());
        SaveSkin::isSkin4 = false;
    } else {
        // Nothing was asked for, so the screen stays as it is and no notice appears.
        return;
    }
    Back(s2);
    start(e());
}

void Controller::isSkinFalse()
{
    SaveSkin::isSkin1 = false;
    SaveSkin::isSkin2 = false;
    SaveSkin::isSkin3 = false;
    SaveSkin::isSkin4 = false;
}

void Controller::Toast() { start(e()); }

platform::StepRoutine Controller::e()
{
    auto before = platform::wait_seconds(1);
    co_await before;
    // The language is taken now, not when the notice was asked for.
    toast->set_text(std::string(saved_to_gallery_text(current_display_language())));
    toast->node().set_shown(true);
    auto shown = platform::wait_seconds(2);
    co_await shown;
    toast->node().set_shown(false);
}

platform::TypeInfo Controller::type_info()
{
    using C = Controller;
    return platform::TypeBuilder<C>("Tarnowick::Ads::Controller")
        .field("ads", &C::ads)
        .field("saveskin", &C::saveskin)
        .field("backAds", &C::backAds)
        .field("_ISController", &C::_ISController)
        .field("loadingImage", &C::loadingImage)
        .field("btnText", &C::btnText)
        .field("s1", &C::s1)
        .field("s2", &C::s2)
        .field("s3", &C::s3)
        .field("s4", &C::s4)
        .field("s5", &C::s5)
        .field("s6", &C::s6)
        .field("s7", &C::s7)
        .field("s8", &C::s8)
        .field("s9", &C::s9)
        .field("s10", &C::s10)
        .field("toast", &C::toast)
        .operation("Back", &C::Back)
        .operation("LoadScene", &C::LoadScene)
        .operation("LoadingFile", &C::LoadingFile)
        .operation("loadFile", &C::loadFile)
        .operation("OnInterstitialClosed", &C::OnInterstitialClosed)
        .operation("onRewardedVideoFinished", &C::onRewardedVideoFinished)
        .operation("isSkinFalse", &C::isSkinFalse)
        .operation("Toast", &C::Toast)
        .build();
}

} // namespace Tarnowick::Ads
