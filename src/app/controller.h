// Controller: the main scene's screen controller. It switches between the ten
// screens (every second paid switch waits for an interstitial), gates an
// add-on installation behind a rewarded video, runs the timed start-up and
// dispatches the work that a closed rewarded video pays for.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/step_routine.h"
#include "platform/ui.h"

#include <cstdint>

namespace Tarnowick::Ads {

class ISController;
class SaveSkin;

class Controller : public platform::Component {
public:
    // Process-wide: app/types.cpp lists every static of this class and
    // starts them over for a new run.
    // An interstitial has closed since the last screen-change request.
    static bool interIsShow;
    // An add-on installation waits for a rewarded video to close.
    static bool isDown;
    // The next install press goes to the reward gate.
    static bool LoadA;

    // A screen switch was made somewhere (here, or by the back key): a paid
    // switch still waiting for its interstitial is dropped. Process-wide, as
    // the back key's component has no reference to this controller.
    static void note_switch() { ++m_switch_generation; }

    // True: the next LoadScene call shows an interstitial first.
    bool ads = false;
    platform::Ref<SaveSkin> saveskin;
    platform::Ref<platform::UiNode> backAds;
    platform::Ref<ISController> _ISController;
    platform::Ref<platform::UiImage> loadingImage;
    platform::Ref<platform::UiLabel> btnText;
    platform::Ref<platform::UiNode> s1, s2, s3, s4, s5, s6, s7, s8, s9, s10;
    platform::Ref<platform::UiLabel> toast;

    // Plain switch: hides all ten screens, then shows `scene`.
    void Back(const platform::Ref<platform::UiNode>& scene);
    // Switch paid for with an interstitial on every second call.
    void LoadScene(const platform::Ref<platform::UiNode>& scene);
    // The install button.
    void LoadingFile();
    // Starts a progress run directly and cancels a pending installation.
    void loadFile();
    void OnInterstitialClosed();

    // Runs each time a rewarded video closes.
    void onRewardedVideoFinished();
    void isSkinFalse();
    void Toast();

    // Routines, started on this controller.
    platform::StepRoutine loadScene(platform::Ref<platform::UiNode> sc);
    platform::StepRoutine load();
    platform::StepRoutine Splash1();
    platform::StepRoutine e();

    static platform::TypeInfo type_info();

protected:
    void on_create() override;
    void on_first_run() override;
    void on_destroy() override;

private:
    void start2scene();
    void hide_all_screens();
    // The routine of a paid switch whose interstitial never closed must not
    // fire after a later switch: each switch request takes a new generation,
    // and a waiting routine whose generation is no longer current gives up.
    // Only ever compared for equality, so no test needs to reset it.
    static std::uint64_t m_switch_generation;
};

} // namespace Tarnowick::Ads
