#include "app/types.h"

#include "app/controller.h"
#include "app/splash.h"
#include "app/splash1.h"

namespace {

using platform::StaticField;
using Tarnowick::Ads::Controller;

// Made while the program starts, so it reads the process-start values.
const platform::Statics kStatics{
    ADDON_KEPT_STATIC(Controller::interIsShow),
    ADDON_KEPT_STATIC(Controller::isDown),
    ADDON_KEPT_STATIC(Controller::LoadA),
    // Only ever grows, and a waiting switch compares its own number with it:
    // an older value put back could make a stale switch current again.
    StaticField::left_alone("Controller::m_switch_generation"),
    ADDON_KEPT_STATIC(Splash::SceneNumber),
    ADDON_KEPT_STATIC(Splash1::SceneNumber1),
};

} // namespace

const platform::Statics& app_statics() { return kStatics; }
