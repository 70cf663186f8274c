// HTML colour texts as scenes and catalogue values write them: "#RGB",
// "#RGBA", "#RRGGBB", "#RRGGBBAA" (hex in either case) and a set of basic
// colour names. A pure function so it can be fuzzed.
#pragma once

#include "platform/color.h"

#include <optional>
#include <string_view>

namespace host {

std::optional<platform::Color> parse_html_color(std::string_view text);

} // namespace host
