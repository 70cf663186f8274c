// The language the app's texts are shown in, chosen from the device's system
// language each time a text is picked; nothing about it is stored.
#pragma once

#include "platform/app_info.h"

#include <string_view>

enum class DisplayLanguage { English, Russian, Spanish, Portuguese, Arabic };

// The rule alone: Russian, Spanish, Portuguese and Arabic map to themselves,
// every other language (or none) to English.
DisplayLanguage display_language_for(platform::SystemLanguage language);

// Asks the platform afresh on every call.
DisplayLanguage current_display_language();

// The saved-to-gallery notice, shared by the screen controller's notice and
// the skin export's own.
std::string_view saved_to_gallery_text(DisplayLanguage language);
