// The app folder's component types, for the program's composition root to
// register: the screen controller, and the shell around it (splash scenes,
// scene loaders, back key).
#pragma once

#include "platform/registry.h"
#include "platform/result.h"
#include "platform/statics.h"

// Each fails on the first type whose name is already registered.
platform::Status register_controller_types(platform::TypeRegistry& registry);
platform::Status register_shell_types(platform::TypeRegistry& registry);

// Every static field of the app folder's classes: a new run starts them
// over from their process-start values; a test saves them first and puts
// them back after.
const platform::Statics& app_statics();
