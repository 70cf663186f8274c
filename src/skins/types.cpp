#include "skins/types.h"

#include "skins/save_skin.h"

platform::Status register_skins_types(platform::TypeRegistry& registry)
{
    ADDON_TRY(registry.add(Tarnowick::Ads::SaveSkin::type_info()));
    return {};
}

namespace {

using platform::StaticField;
using Tarnowick::Ads::SaveSkin;

// Made while the program starts, so it reads the process-start values.
const platform::Statics kStatics{
    StaticField::kept<SaveSkin::isSkin1>("SaveSkin::isSkin1"),
    StaticField::kept<SaveSkin::isSkin2>("SaveSkin::isSkin2"),
    StaticField::kept<SaveSkin::isSkin3>("SaveSkin::isSkin3"),
    StaticField::kept<SaveSkin::isSkin4>("SaveSkin::isSkin4"),
};

} // namespace

const platform::Statics& skins_statics() { return kStatics; }
