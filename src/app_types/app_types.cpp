/*
 * Joins the folders' type lists into one registry and their statics into one list. Registration
 * stops at the first folder that fails, and app_type_registry keeps the outcome, registry or
 * error, for the rest of the process.
 */
#include "app_types/app_types.h"

#include "ads/types.h"
#include "app/types.h"
#include "catalog/types.h"
#include "install/types.h"
#include "skins/types.h"
#include "social/types.h"

namespace app_types {

platform::Status register_all_types(platform::TypeRegistry& registry)
{
    ADDON_TRY(register_controller_types(registry));
    ADDON_TRY(register_shell_types(registry));
    ADDON_TRY(register_ads_types(registry));
    ADDON_TRY(register_catalog_types(registry));
    ADDON_TRY(register_install_types(registry));
    ADDON_TRY(register_skins_types(registry));
    ADDON_TRY(register_social_types(registry));
    return {};
}

namespace {

platform::Result<platform::TypeRegistry> make_app_type_registry()
{
    platform::TypeRegistry registry;
    // On failure only the error is returned; the partly filled registry is dropped.
    ADDON_TRY(register_all_types(registry));
    return registry;
}

} // namespace

const platform::Result<platform::TypeRegistry>& app_type_registry()
{
    static const platform::Result<platform::TypeRegistry> registry = make_app_type_registry();
    return registry;
}

std::vector<std::reference_wrapper<const platform::Statics>> all_statics()
{
    // Holds references, so the tables themselves are not copied.
    return {::app_statics(), catalog_statics(), install_statics(), skins_statics(), ads_statics(), social_statics()};
}

} // namespace app_types
