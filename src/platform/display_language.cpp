/*
 * Maps the system language to a display language, and that to its two-letter code, falling back to
 * English in both steps.
 */
#include "platform/display_language.h"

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

std::string_view display_language_code(DisplayLanguage language)
{
    switch (language) {
    case DisplayLanguage::Russian: return "ru";
    case DisplayLanguage::Spanish: return "es";
    case DisplayLanguage::Portuguese: return "pt";
    case DisplayLanguage::Arabic: return "ar";
    // Shares the return below, which also covers a value outside the enum; with no default,
    // compilers can warn when a new language lacks a case.
    case DisplayLanguage::English: break;
    }
    return "en";
}
