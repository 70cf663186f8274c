// The rating prompt's, share's and policy link's component types, for the
// program's composition root to register.
#pragma once

#include "platform/registry.h"
#include "platform/result.h"

// Fails on the first type whose name is already registered.
platform::Status register_social_types(platform::TypeRegistry& registry);
