#include "app/types.h"

#include "app/controller.h"

platform::Status register_controller_types(platform::TypeRegistry& registry)
{
    ADDON_TRY(registry.add(Tarnowick::Ads::Controller::type_info()));
    return {};
}
