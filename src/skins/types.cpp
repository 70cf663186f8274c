#include "skins/types.h"

#include "skins/save_skin.h"

platform::Status register_skins_types(platform::TypeRegistry& registry)
{
    ADDON_TRY(registry.add(Tarnowick::Ads::SaveSkin::type_info()));
    return {};
}
