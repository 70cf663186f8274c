/*
 * Registers the splash, scene-loading and back-key components one at a time. A failed add returns
 * at once through ADDON_TRY, so the types before it stay registered and those after it are not
 * added.
 */
#include "app/types.h"

#include "app/back_android1.h"
#include "app/back_android_scene.h"
#include "app/load_notad.h"
#include "app/set_splash_name.h"
#include "app/sp.h"
#include "app/splash.h"
#include "app/splash1.h"

platform::Status register_shell_types(platform::TypeRegistry& registry)
{
    ADDON_TRY(registry.add(sp::type_info()));
    ADDON_TRY(registry.add(Splash::type_info()));
    ADDON_TRY(registry.add(Splash1::type_info()));
    ADDON_TRY(registry.add(SetSplashName::type_info()));
    ADDON_TRY(registry.add(load_notad::type_info()));
    ADDON_TRY(registry.add(backAndroid1::type_info()));
    ADDON_TRY(registry.add(backAndroidScene::type_info()));
    return {};
}
