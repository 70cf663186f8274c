#include "ads/types.h"

#include "ads/is_controller.h"

platform::Status register_ads_types(platform::TypeRegistry& registry)
{
    ADDON_TRY(registry.add(Tarnowick::Ads::ISController::type_info()));
    return {};
}
