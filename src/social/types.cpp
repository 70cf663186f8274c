#include "social/types.h"

#include "social/close_rat.h"
#include "social/close_rat_image.h"
#include "social/open_policy.h"
#include "social/rat.h"
#include "social/share.h"
#include "social/stars.h"
#include "social/starsactive.h"

platform::Status register_social_types(platform::TypeRegistry& registry)
{
    ADDON_TRY(registry.add(Stars::type_info()));
    ADDON_TRY(registry.add(starsactive::type_info()));
    ADDON_TRY(registry.add(Rat::type_info()));
    ADDON_TRY(registry.add(CloseRat::type_info()));
    ADDON_TRY(registry.add(CloseRatImage::type_info()));
    ADDON_TRY(registry.add(Share::type_info()));
    ADDON_TRY(registry.add(OpenPolicy::type_info()));
    return {};
}

// The social folder keeps no process-wide value today; a static added to its
// classes is listed here.
const platform::Statics& social_statics()
{
    static const platform::Statics none{};
    return none;
}
