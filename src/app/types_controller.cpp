/*
 * Registers the screen controller and two components that call into it; ADDON_TRY returns the
 * first failure, skipping the types after it.
 */
#include "app/types.h"

#include "app/controller.h"
#include "app/progress_screen_button.h"
#include "app/skin_screen_back.h"

platform::Status register_controller_types(platform::TypeRegistry& registry)
{
    ADDON_TRY(registry.add(Tarnowick::Ads::Controller::type_info()));
    ADDON_TRY(registry.add(ProgressScreenButton::type_info()));
    ADDON_TRY(registry.add(SkinScreenBack::type_info()));
    return {};
}
