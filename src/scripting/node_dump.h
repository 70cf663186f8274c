// The state of the scene tree as the trace's `node` objects: what an outside
// tool needs to see of each node without reading the scene files.
#pragma once

#include "host/runtime/scene.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace scripting {

// "#RRGGBBAA".
std::string color_text(platform::Color color);

// {"kind":"node","path":..,"shown":..,["text"],["fill"],["color"],["calls"],["components"]}
nlohmann::json describe_node(host::Scene& scene, host::Node& node);

// Every node of the scene, in tree order.
std::vector<nlohmann::json> describe_scene(host::Scene& scene);

} // namespace scripting
