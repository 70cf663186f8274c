#include "app/skin_screen_back.h"

#include "app/back_android1.h"
#include "app/controller.h"

void SkinScreenBack::on_frame()
{
    // Only where the back key leaves the screen at all.
    if (back_key_pressed())
        _Controller->isSkinFalse();
}

platform::TypeInfo SkinScreenBack::type_info()
{
    return platform::TypeBuilder<SkinScreenBack>("SkinScreenBack")
        .field("_Controller", &SkinScreenBack::_Controller)
        .build();
}
