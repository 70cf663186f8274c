#include "catalog/display_language.h"

#include "platform/services.h"

DisplayLanguage display_language_for(platform::SystemLanguage language)
{
    using platform::SystemLanguage;
    if (language == SystemLanguage::russian)
        return DisplayLanguage::Russian;
    if (language == SystemLanguage::spanish)
        return DisplayLanguage::Spanish;
    if (language == SystemLanguage::portuguese)
        return DisplayLanguage::Portuguese;
    if (language == SystemLanguage::arabic)
        return DisplayLanguage::Arabic;
    return DisplayLanguage::English;
}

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
