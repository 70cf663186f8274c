// Screenshots of the command's runs: drawn by the desktop window's module,
// loaded on first use.
#pragma once

#include "scripting/screenshots.h"

namespace cli {

// The one the command hands its script runs and the tour.
scripting::Screenshots& desktop_screenshots();

} // namespace cli
