#include "app/all_types.h"
#include "skins/save_skin.h"

void register_skins_types(platform::TypeRegistry& registry)
{
    registry.add(Tarnowick::Ads::SaveSkin::type_info());
}
