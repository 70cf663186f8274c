#include "ads/is_controller.h"
#include "app/all_types.h"

void register_ads_types(platform::TypeRegistry& registry)
{
    registry.add(Tarnowick::Ads::ISController::type_info());
}
