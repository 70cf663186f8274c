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
