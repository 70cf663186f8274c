// The catalogue's component types (selection, detail screens, scroller,
// catalogue texts), for the program's composition root to register.
#pragma once

#include "platform/registry.h"
#include "platform/result.h"
#include "platform/statics.h"

// Fails on the first type whose name is already registered.
platform::Status register_catalog_types(platform::TypeRegistry& registry);

// Every static field of the catalogue's classes: a new run starts them
// over from their process-start values; a test saves them first and puts
// them back after.
const platform::Statics& catalog_statics();
