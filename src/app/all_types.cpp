/*
 * Fills one registry by calling the folders' registration functions in a fixed order;
 * app_type_registry does this on its first call and returns that same registry afterwards.
 */
#include "app/all_types.h"

void register_all_types(platform::TypeRegistry& registry)
{
    register_controller_types(registry);
    register_shell_types(registry);
    register_ads_types(registry);
    register_catalog_types(registry);
    register_install_types(registry);
    register_skins_types(registry);
    register_social_types(registry);
}

const platform::TypeRegistry& app_type_registry()
{
    static const platform::TypeRegistry registry = [] {
        platform::TypeRegistry r;
        register_all_types(r);
        return r;
    }();
    return registry;
}
