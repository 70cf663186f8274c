// The app folder's component types, for the program's composition root to
// register: the screen controller, and the shell around it (splash scenes,
// scene loaders, back key).
#pragma once

#include "platform/registry.h"
#include "platform/result.h"

// Each fails on the first type whose name is already registered.
platform::Status register_controller_types(platform::TypeRegistry& registry);
platform::Status register_shell_types(platform::TypeRegistry& registry);
