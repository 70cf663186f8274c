// Whether the asset folder and the scene folder can serve a run at all,
// decided before the run creates anything (data folder, tour folder, trace).
#pragma once

#include "host/services/settings.h"
#include "platform/result.h"

#include <string>

namespace scripting {

// Both folders can be used, or the reason the run cannot start, as one line
// without the program's prefix ("the scene folder /x cannot be used: it does
// not exist").
platform::Status folders_usable(const host::Settings& settings);

// The same for one folder, for the check that reports each on its own line.
platform::Status asset_folder_usable(const std::string& dir);
platform::Status scene_folder_usable(const std::string& dir);

} // namespace scripting
