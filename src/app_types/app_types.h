// The whole app as the command and the page put it together: every logic
// folder's component types in one registry, and every folder's table of
// statics. The one list of the logic folders; each folder keeps its own.
#pragma once

#include "platform/registry.h"
#include "platform/result.h"
#include "platform/statics.h"

#include <functional>
#include <vector>

namespace app_types {

// Every folder's types; fails on the first name already registered.
platform::Status register_all_types(platform::TypeRegistry& registry);

// A registry holding every app type, made once for the process, or why it
// could not be made.
const platform::Result<platform::TypeRegistry>& app_type_registry();

// Every folder's statics, for whoever starts the app's process-wide values
// over for a new run (platform::KeptStatics).
std::vector<std::reference_wrapper<const platform::Statics>> all_statics();

} // namespace app_types
