// Every component type of the app, registered for scenes. Each folder keeps
// its own list; this puts them together.
#pragma once

#include "platform/registry.h"

void register_all_types(platform::TypeRegistry& registry);
// A registry holding every app type, made once for the process.
const platform::TypeRegistry& app_type_registry();

void register_controller_types(platform::TypeRegistry& registry); // app: screen controller
void register_shell_types(platform::TypeRegistry& registry);      // app: splash, loaders, back key
void register_ads_types(platform::TypeRegistry& registry);
void register_catalog_types(platform::TypeRegistry& registry);
void register_install_types(platform::TypeRegistry& registry);
void register_skins_types(platform::TypeRegistry& registry);
void register_social_types(platform::TypeRegistry& registry);
