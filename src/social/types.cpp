#include "app/all_types.h"

#include "social/close_rat.h"
#include "social/close_rat_image.h"
#include "social/open_policy.h"
#include "social/rat.h"
#include "social/share.h"
#include "social/stars.h"
#include "social/starsactive.h"

void register_social_types(platform::TypeRegistry& registry)
{
    registry.add(Stars::type_info());
    registry.add(starsactive::type_info());
    registry.add(Rat::type_info());
    registry.add(CloseRat::type_info());
    registry.add(CloseRatImage::type_info());
    registry.add(Share::type_info());
    registry.add(OpenPolicy::type_info());
}
