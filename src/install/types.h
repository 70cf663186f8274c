// The install folder's component types (exports, progress screens, the
// sample screen), for the program's composition root to register.
#pragma once

#include "platform/registry.h"
#include "platform/result.h"

// Fails on the first type whose name is already registered.
platform::Status register_install_types(platform::TypeRegistry& registry);
