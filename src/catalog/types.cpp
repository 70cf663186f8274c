/*
 * Feeds the catalogue's component types to a registry one by one, and separately keeps the start
 * values of SelectMod's two static fields. Registration stops at the first type that is refused,
 * and nothing here takes back the types added before it.
 */
#include "catalog/types.h"

#include "catalog/scroll_image.h"
#include "catalog/select1024.h"
#include "catalog/select_mod.h"
#include "catalog/set_about1.h"
#include "catalog/set_about2.h"
#include "catalog/set_from_catalogue.h"
#include "catalog/set_game_name.h"
#include "catalog/set_screen.h"
#include "catalog/set_select_mod_name.h"
#include "catalog/set_skin_image.h"

platform::Status register_catalog_types(platform::TypeRegistry& registry)
{
    ADDON_TRY(registry.add(Tarnowick::Ads::SelectMod::type_info()));
    ADDON_TRY(registry.add(SetGameName::type_info()));
    ADDON_TRY(registry.add(ScrollImage::type_info()));
    ADDON_TRY(registry.add(SetSelectModName::type_info()));
    ADDON_TRY(registry.add(Tarnowick::Ads::SetAbout1::type_info()));
    ADDON_TRY(registry.add(Tarnowick::Ads::SetAbout2::type_info()));
    ADDON_TRY(registry.add(Tarnowick::Ads::SetScreen::type_info()));
    ADDON_TRY(registry.add(Tarnowick::Ads::Select1024::type_info()));
    ADDON_TRY(registry.add(Tarnowick::Ads::SetSkinImage::type_info()));
    ADDON_TRY(registry.add(SetFromCatalogue::type_info()));
    return {};
}

namespace {

using Tarnowick::Ads::SelectMod;

// Made while the program starts, so it reads the process-start values.
const platform::Statics kStatics{
    ADDON_KEPT_STATIC(SelectMod::MOD),
    ADDON_KEPT_STATIC(SelectMod::SKIN),
};

} // namespace

// Hands out the one shared kStatics object, not a fresh reading. A static field added to a
// catalogue class is covered only once it is listed there.
const platform::Statics& catalog_statics() { return kStatics; }
