// The skin gallery export's component type, for the program's composition
// root to register.
#pragma once

#include "platform/registry.h"
#include "platform/result.h"

// Fails on the first type whose name is already registered.
platform::Status register_skins_types(platform::TypeRegistry& registry);
