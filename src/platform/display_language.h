// The five languages the app's texts are shown in and the rule that picks
// one from the device's system language. Below every folder, so that the
// logic and the host's own texts choose alike.
#pragma once

#include "platform/app_info.h"

#include <string_view>

enum class DisplayLanguage { English, Russian, Spanish, Portuguese, Arabic };

// The rule alone: Russian, Spanish, Portuguese and Arabic map to themselves,
// every other language (or none) to English.
DisplayLanguage display_language_for(platform::SystemLanguage language);

// The two-letter code a text table and a page's `lang` use ("ru").
std::string_view display_language_code(DisplayLanguage language);
