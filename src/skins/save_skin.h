// SaveSkin: saves skin pictures from the asset folder into the gallery, skins
// 1 to 4 behind a rewarded video, 5 and 6 at once, with a short notice.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/step_routine.h"
#include "platform/ui.h"

#include <string>

namespace Tarnowick::Ads {

class ISController;
class Controller;

class SaveSkin : public platform::Component {
public:
    // Process-wide: skins/types.cpp lists every static of this class and
    // starts them over for a new run.
    // A true flag for skin N: save skin N when the next rewarded video closes.
    static bool isSkin1;
    static bool isSkin2;
    static bool isSkin3;
    static bool isSkin4;

    // The gallery album every skin goes to.
    static constexpr const char* album = "Skins Minecraft";

    platform::Ref<platform::UiLabel> toast;
    platform::Ref<ISController> _ISController;
    platform::Ref<Controller> _Controller;

    // Skins 1 to 4: arm the skin, ask for the rewarded video, show the notice.
    void SaveSkinToGallery1();
    void SaveSkinToGallery2();
    void SaveSkinToGallery3();
    void SaveSkinToGallery4();
    // Skins 5 and 6: take a turn in the interstitial alternation, save at
    // once, show the notice.
    void SaveSkinToGallery5();
    void SaveSkinToGallery6();
    // Writes the sample pack "furn.mcpack" into private storage, unopened.
    void Save();
    void Toast();

    // Fresh, not yet started save routines for skins 1 to 6. They use nothing
    // of this instance, so any component may run them.
    platform::StepRoutine save1();
    platform::StepRoutine save2();
    platform::StepRoutine save3();
    platform::StepRoutine save4();
    platform::StepRoutine save5();
    platform::StepRoutine save6();

    // The saved-to-gallery notice: shown at once on `toast`, hidden 2 s later.
    platform::StepRoutine e();

    static platform::TypeInfo type_info();

private:
    platform::StepRoutine BeginDownloadingContent();
    void arm_and_ask_for_video(bool& flag);
    void save_now(platform::StepRoutine save);
};

} // namespace Tarnowick::Ads
