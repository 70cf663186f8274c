/*
 * Turns the platform's system language into a display language, and a display language into the
 * gallery notice, where a value without a case of its own gets the English text.
 */
#include "catalog/display_language.h"

#include "platform/services.h"

DisplayLanguage current_display_language()
{
    return display_language_for(platform::services().app().system_language());
}

std::string_view saved_to_gallery_text(DisplayLanguage language)
{
    switch (language) {
    case DisplayLanguage::Russian: return "Загружено в галерею";
    case DisplayLanguage::Spanish: return "Guardado en la galería";
    case DisplayLanguage::Portuguese: return "Salvo na Galeria";
    case DisplayLanguage::Arabic: return "تم الحفظ في المعرض";
    case DisplayLanguage::English: break;
    }
    return "Saved to Gallery";
}
