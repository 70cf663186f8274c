// The rating prompt's, share's and policy link's component types, for the
// program's composition root to register.
#pragma once

#include "platform/registry.h"
#include "platform/result.h"
#include "platform/statics.h"

// Fails on the first type whose name is already registered.
platform::Status register_social_types(platform::TypeRegistry& registry);

// Every static field of the social folder's classes (none today): a new run starts them
// over from their process-start values; a test saves them first and puts
// them back after.
const platform::Statics& social_statics();
