// SaveSkin: saves skin pictures from the asset folder into the gallery, skins
// 1 to 4 behind a rewarded video, 5 and 6 at once, with a short notice.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/step_routine.h"

namespace Tarnowick::Ads {

class ISController;
class Controller;

class SaveSkin : public platform::Component {
public:
    // A true flag for skin N: save skin N when the next rewarded video closes.
    static bool isSkin1;
    static bool isSkin2;
    static bool isSkin3;
    static bool isSkin4;

    // Fresh, not yet started save routines for skins 1 to 6.
    platform::StepRoutine save1();
    platform::StepRoutine save2();
    platform::StepRoutine save3();
    platform::StepRoutine save4();
    platform::StepRoutine save5();
    platform::StepRoutine save6();

    static platform::TypeInfo type_info();
};

} // namespace Tarnowick::Ads
