/*
 * Joins a fixed prefix, the language word and the add-on number into a key, which has to match the
 * catalogue's spelling letter for letter.
 */
#include "catalog/about_key.h"

namespace {

const char* language_word(DisplayLanguage language)
{
    switch (language) {
    case DisplayLanguage::Russian: return "RU";
    case DisplayLanguage::Spanish: return "Spanish";
    case DisplayLanguage::Portuguese: return "Portuguese";
    case DisplayLanguage::Arabic: return "Arabic";
    case DisplayLanguage::English: break;
    }
    return "EN";
}

} // namespace

std::optional<std::string> about_paragraph_key(std::int32_t mod, DisplayLanguage language, Paragraph paragraph)
{
    if (mod < 1 || mod > 3)
        return std::nullopt;
    // Spanish, add-on 3 and Second give "AboutModeSpanish3_2".
    std::string key = std::string("AboutMode") + language_word(language) + std::to_string(mod);
    if (paragraph == Paragraph::Second)
        key += "_2";
    return key;
}
