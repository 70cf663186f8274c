#include "app/all_types.h"
#include "app/controller.h"

void register_controller_types(platform::TypeRegistry& registry)
{
    registry.add(Tarnowick::Ads::Controller::type_info());
}
