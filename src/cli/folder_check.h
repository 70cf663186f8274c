// Whether the asset folder and the scene folder can serve a run at all,
// decided before the run creates anything (data folder, tour folder, trace).
#pragma once

#include "host/services/settings.h"

#include <optional>
#include <string>

namespace cli {

// The reason the run cannot start, as one line without the program's prefix
// ("the scene folder /x cannot be used: it does not exist"); nothing when
// both folders can be used.
std::optional<std::string> unusable_folder(const host::Settings& settings);

// The same for one folder, for the check that reports each on its own line.
std::optional<std::string> unusable_asset_folder(const std::string& dir);
std::optional<std::string> unusable_scene_folder(const std::string& dir);

} // namespace cli
