// Every component type of the app, registered for scenes: the composition
// root's one list of the logic folders, each of which keeps its own types.
#pragma once

#include "platform/registry.h"
#include "platform/result.h"

namespace cli {

// Every folder's types; fails on the first name already registered.
platform::Status register_all_types(platform::TypeRegistry& registry);

// A registry holding every app type, made once for the process, or why it
// could not be made.
const platform::Result<platform::TypeRegistry>& app_type_registry();

} // namespace cli
