#include "ads/types.h"

#include "ads/is_controller.h"

platform::Status register_ads_types(platform::TypeRegistry& registry)
{
    ADDON_TRY(registry.add(Tarnowick::Ads::ISController::type_info()));
    return {};
}

// The ads folder keeps no process-wide value today; a static added to its
// classes is listed here.
const platform::Statics& ads_statics()
{
    static const platform::Statics none{};
    return none;
}
