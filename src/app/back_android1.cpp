#include "app/back_android1.h"

#include "app/controller.h"
#include "app/screens.h"
#include "platform/services.h"

bool back_key_pressed()
{
    // The back key only means "go back" where the platform has one.
    auto kind = platform::services().app().platform_kind();
    if (kind != platform::PlatformKind::android && kind != platform::PlatformKind::windows_editor)
        return false;
    return platform::services().input().back_key_down();
}

void backAndroid1::on_frame()
{
    if (back_key_pressed())
        NotAd(NumberScene);
}

void backAndroid1::NotAd(const platform::Ref<platform::UiNode>& scene)
{
    // The user has moved on: a paid switch still waiting for its
    // interstitial must not pull them back later.
    Tarnowick::Ads::Controller::note_switch();
    hide_screens(s1, s2, s3, s4, s5, s6, s7, s8, s9, s10);
    scene->set_shown(true);
}

platform::TypeInfo backAndroid1::type_info()
{
    return platform::TypeBuilder<backAndroid1>("backAndroid1")
        .field("NumberScene", &backAndroid1::NumberScene)
        .field("s1", &backAndroid1::s1)
        .field("s2", &backAndroid1::s2)
        .field("s3", &backAndroid1::s3)
        .field("s4", &backAndroid1::s4)
        .field("s5", &backAndroid1::s5)
        .field("s6", &backAndroid1::s6)
        .field("s7", &backAndroid1::s7)
        .field("s8", &backAndroid1::s8)
        .field("s9", &backAndroid1::s9)
        .field("s10", &backAndroid1::s10)
        .operation("NotAd", &backAndroid1::NotAd)
        .build();
}
