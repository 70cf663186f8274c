#include "skins/types.h"

#include "skins/save_skin.h"

platform::Status register_skins_types(platform::TypeRegistry& registry)
{
    ADDON_TRY(registry.add(Tarnowick::Ads::SaveSkin::type_info()));
    return {};
}

namespace {

using Tarnowick::Ads::SaveSkin;

// Made while the program starts, so it reads the process-start values.
const platform::Statics kStatics{
    ADDON_KEPT_STATIC(SaveSkin::isSkin1),
    ADDON_KEPT_STATIC(SaveSkin::isSkin2),
    ADDON_KEPT_STATIC(SaveSkin::isSkin3),
    ADDON_KEPT_STATIC(SaveSkin::isSkin4),
};

} // namespace

const platform::Statics& skins_statics() { return kStatics; }
