#include "app/all_types.h"

#include "app/back_android1.h"
#include "app/back_android_scene.h"
#include "app/load_notad.h"
#include "app/set_splash_name.h"
#include "app/sp.h"
#include "app/splash.h"
#include "app/splash1.h"

void register_shell_types(platform::TypeRegistry& registry)
{
    registry.add(sp::type_info());
    registry.add(Splash::type_info());
    registry.add(Splash1::type_info());
    registry.add(SetSplashName::type_info());
    registry.add(load_notad::type_info());
    registry.add(backAndroid1::type_info());
    registry.add(backAndroidScene::type_info());
}
