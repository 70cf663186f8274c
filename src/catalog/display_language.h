// The language the app's texts are shown in, chosen from the device's system
// language each time a text is picked; nothing about it is stored.
#pragma once

#include "platform/display_language.h"

#include <string_view>

// Asks the platform afresh on every call.
DisplayLanguage current_display_language();

// The saved-to-gallery notice, shared by the screen controller's notice and
// the skin export's own.
std::string_view saved_to_gallery_text(DisplayLanguage language);
