// The main scene's controllers as component tests need them: the ad
// controller and the screen controller on the root with their ten screens
// (s1 shown), banner backdrop, bar, button label and notice, and the skin
// export on main/skins with its own notice label.
#pragma once

#include <string>

namespace test {

// `skin_children` and `extra_children` are JSON nodes, each starting with a
// comma, added under main/skins and under the root.
std::string controllers_scene(const std::string& skin_children, const std::string& extra_children = {});

} // namespace test
