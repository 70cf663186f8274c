// The display language rule: four languages of their own, English for
// everything else, asked afresh on every choice.
#include "catalog/display_language.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

namespace {

struct LanguageCase {
    const char* code;
    DisplayLanguage expected;
};

// German, French and Ukrainian are real languages without a display language of their own, while
// "xx" and the empty code name no language; both kinds must end in English.
const LanguageCase language_cases[] = {
    {"ru", DisplayLanguage::Russian}, {"es", DisplayLanguage::Spanish}, {"pt", DisplayLanguage::Portuguese},
    {"ar", DisplayLanguage::Arabic},  {"en", DisplayLanguage::English}, {"de", DisplayLanguage::English},
    {"fr", DisplayLanguage::English}, {"uk", DisplayLanguage::English}, {"xx", DisplayLanguage::English},
    {"", DisplayLanguage::English},
};

} // namespace

TEST(DisplayLanguage, SystemLanguagesMapOntoTheFiveDisplayLanguages)
{
    TestHost host;
    for (const auto& c : language_cases) {
        host.host().app().set_language(platform::language_from_code(c.code));
        EXPECT_EQ(current_display_language(), c.expected) << "code \"" << c.code << "\"";
    }
    // Calls the mapping directly with the enum value, without a language code or a host in
    // between.
    EXPECT_EQ(display_language_for(platform::SystemLanguage::unknown), DisplayLanguage::English);
}

TEST(DisplayLanguage, IsAskedAfreshEachTimeSoARunTimeChangeIsSeenAtOnce)
{
    TestHostOptions options;
    // Starting in Arabic through the options checks the first answer before any change is made.
    // The later step from Russian to German must give English, not the last supported language.
    options.language = platform::SystemLanguage::arabic;
    TestHost host(options);
    EXPECT_EQ(current_display_language(), DisplayLanguage::Arabic);
    host.host().app().set_language(platform::SystemLanguage::russian);
    EXPECT_EQ(current_display_language(), DisplayLanguage::Russian);
    host.host().app().set_language(platform::SystemLanguage::german);
    EXPECT_EQ(current_display_language(), DisplayLanguage::English);
}
