// Which catalogue key holds an add-on's description paragraph for a display
// language; shared by the two paragraph labels of the detail screen.
#pragma once

#include "catalog/display_language.h"

#include <cstdint>
#include <optional>
#include <string>

enum class Paragraph { First, Second };

// "AboutModeRU2", "AboutModeRU2_2", ...; nothing for an add-on outside 1 to 3.
std::optional<std::string> about_paragraph_key(std::int32_t mod, DisplayLanguage language, Paragraph paragraph);
