// The compiled-in catalogue: its keys and their order, the exact values other
// parts of the app depend on, and the shape of the thirty paragraphs.
#include "catalog/quorbelinth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace {

// Characters, not bytes: the Russian texts are UTF-8.
std::size_t characters(std::string_view text)
{
    // UTF-8 continuation bytes have the top bits 10, so counting the other bytes counts code
    // points. The letter "Ф" is 0xD0 0xA4: the first byte is counted and the second is skipped.
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// The bytes are read as unsigned char because a signed char would hold 0xD0 as a negative number
// and the comparison would not match.
bool has_cyrillic(std::string_view text)
{
    // Cyrillic letters start with the UTF-8 lead bytes 0xD0 or 0xD1.
    for (unsigned char c : text)
        if (c == 0xD0 || c == 0xD1)
            return true;
    return false;
}

// The order matters as well as the words: the test of the declared order walks this list to build
// the expected keys.
const std::vector<std::string> paragraph_words = {"EN", "RU", "Spanish", "Portuguese", "Arabic"};

// For example, "RU", 2 and true give "AboutModeRU2_2".
std::string about(const std::string& word, int mod, bool second)
{
    return "AboutMode" + word + std::to_string(mod) + (second ? "_2" : "");
}

} // namespace

TEST(Catalogue, HoldsSixtyFourValuesInTheDeclaredOrder)
{
    // Builds the expected keys group by group: 9 fixed ones, 15 titles, 30 paragraphs, the privacy
    // policy key, 3 file names and 6 skins, 64 in all. Adding or moving a catalogue entry means
    // changing the matching group here.
    std::vector<std::string> expected = {"ButtonColor",      "TextButtonColor", "TextTitleColor",
                                         "ColorProgressBar", "AccountName",     "ModName1",
                                         "ModName2",         "ModName3",        "TESTADS"};
    for (int mod = 1; mod <= 3; ++mod)
        for (const char* suffix : {"EN", "RU", "ESP", "POR", "ARA"})
            expected.push_back("ModName" + std::to_string(mod) + suffix);
    // The language changes fastest, then first or second paragraph, then the add-on: the five
    // first paragraphs of add-on 1 come before its five second ones.
    for (int mod = 1; mod <= 3; ++mod)
        for (bool second : {false, true})
            for (const auto& word : paragraph_words)
                expected.push_back(about(word, mod, second));
    expected.push_back("privacyPolicyURL");
    for (int n = 1; n <= 3; ++n)
        expected.push_back("FileName" + std::to_string(n));
    for (int n = 1; n <= 6; ++n)
        expected.push_back("Skin" + std::to_string(n));

    std::vector<std::string> keys;
    std::vector<std::string> booleans;
    for (const auto& [key, value] : quorbelinth::entries()) {
        keys.emplace_back(key);
        // Entries that hold a text must read the same through get; whatever is not a text is
        // collected and must turn out to be "TESTADS" alone.
        if (const auto* text = std::get_if<std::string_view>(&value)) {
            EXPECT_TRUE(quorbelinth::has_text(key)) << key;
            EXPECT_EQ(*text, quorbelinth::get(key)) << key;
        } else {
            booleans.emplace_back(key);
        }
    }
    EXPECT_EQ(expected.size(), quorbelinth::value_count);
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(booleans, std::vector<std::string>{"TESTADS"});
}

TEST(Catalogue, TestAdsIsABooleanThatNoTextReaderCanTakeForAText)
{
    const auto& entries = quorbelinth::entries();
    const auto at = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.key == "TESTADS"; });
    // Stops the test if the key is missing, because the iterator is dereferenced next.
    ASSERT_NE(at, entries.end());
    ASSERT_TRUE(std::holds_alternative<bool>(at->value));
    EXPECT_EQ(std::get<bool>(at->value), quorbelinth::TESTADS());
    EXPECT_FALSE(quorbelinth::TESTADS());

    EXPECT_TRUE(quorbelinth::has("TESTADS"));
    EXPECT_FALSE(quorbelinth::has_text("TESTADS"));
    // Caught by hand rather than with EXPECT_THROW so that the message can be checked too. Reading
    // a boolean as a text gives invalid_argument, which keeps it apart from the out_of_range of an
    // unknown key.
    try {
        (void)quorbelinth::get("TESTADS");
        ADD_FAILURE() << "TESTADS read as a text";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("\"TESTADS\" is a boolean"), std::string::npos) << e.what();
    }
}

TEST(Catalogue, FixedValuesAreExactBlanksIncluded)
{
    struct Case {
        const char* key;
        const char* value;
    };
    // Blanks are part of the values and differ between languages: the English title of add-on 2
    // begins with one, while its other titles end with one. The "1" values are compared exactly as
    // well, since the title flags accept no other text.
    const Case cases[] = {
        {"ButtonColor", "#163BAE"},
        {"TextButtonColor", "#EAFC0F"},
        {"TextTitleColor", "#E407EB"},
        {"ColorProgressBar", "#014E0E"},
        {"AccountName", "Ossembrae"},
        {"ModName1", "1"},
        {"ModName2", "1"},
        {"ModName3", "1"},
        {"ModName1EN", "Realistic Torch"},
        {"ModName1RU", "Реалистичный Факел"},
        {"ModName1ARA", "Realistic Torch"},
        {"ModName2EN", " Dynamic Lighting"},
        {"ModName2RU", "Dynamic Lighting "},
        {"ModName2ESP", "Dynamic Lighting "},
        {"ModName2POR", "Dynamic Lighting "},
        {"ModName2ARA", "Dynamic Lighting "},
        {"ModName3EN", "Light Emitting Shield "},
        {"ModName3RU", "Light Emitting Shield "},
        {"ModName3ARA", "Light Emitting Shield "},
        {"FileName1", "1_Realistic_Torch.mcaddon"},
        {"FileName2", "2_Dynamic Lighting RTX.mcaddon"},
        {"FileName3", "3_Vildia.mcpack"},
        {"Skin1", "ddd (1).png"},
        {"Skin2", "ddd (2).png"},
        {"Skin3", "ddd (3).png"},
        {"Skin4", "ddd (4).png"},
        {"Skin5", ".png"},
        {"Skin6", ".png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quorbelinth::get(c.key), c.value) << c.key;

    EXPECT_FALSE(quorbelinth::TESTADS());
    EXPECT_EQ(quorbelinth::get("privacyPolicyURL").rfind("https://", 0), 0u);
}

TEST(Catalogue, AnUnknownKeyIsAnErrorNamingTheKey)
{
    // Covers a wrong letter case, an add-on number and a language that have no entry, and the
    // empty key. For the empty key the message must contain two quotes with nothing between them.
    for (const char* key : {"NoSuchKey", "buttoncolor", "ModName4EN", "AboutModeFR1", ""}) {
        EXPECT_FALSE(quorbelinth::has(key)) << key;
        EXPECT_FALSE(quorbelinth::has_text(key)) << key;
        try {
            (void)quorbelinth::get(key);
            ADD_FAILURE() << "no error for \"" << key << "\"";
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + key + "\""), std::string::npos) << e.what();
        }
    }
}

TEST(Catalogue, SpanishPortugueseAndArabicParagraphsHoldTheEnglishText)
{
    for (int mod = 1; mod <= 3; ++mod)
        for (bool second : {false, true}) {
            const auto& en = quorbelinth::get(about("EN", mod, second));
            EXPECT_EQ(quorbelinth::get(about("Spanish", mod, second)), en) << mod << second;
            EXPECT_EQ(quorbelinth::get(about("Portuguese", mod, second)), en) << mod << second;
            // Skips just the Arabic comparison, as the Spanish and Portuguese ones for this
            // paragraph have already been made above.
            if (mod == 3 && second)
                continue; // the one Arabic paragraph with its blank moved
            EXPECT_EQ(quorbelinth::get(about("Arabic", mod, second)), en) << mod << second;
        }
}

TEST(Catalogue, ArabicThirdSecondParagraphOnlyMovesTheBlankToTheFront)
{
    const auto& en = quorbelinth::get("AboutModeEN3_2");
    const auto& ar = quorbelinth::get("AboutModeArabic3_2");
    ASSERT_FALSE(en.empty());
    EXPECT_NE(en.front(), ' ');
    EXPECT_EQ(en.back(), ' ');
    EXPECT_EQ(ar.front(), ' ');
    EXPECT_NE(ar.back(), ' ');
    // Drops the last character of the English text, its blank, and puts one in front: "abc " would
    // become " abc". Every other character has to stay the same.
    EXPECT_EQ(ar, " " + en.substr(0, en.size() - 1));
}

TEST(Catalogue, RussianParagraphsAreTheirOwnExceptTheThirdAddOnsFirst)
{
    // The Russian entry holds the English text here, which is why this key is missing from the
    // Cyrillic list below.
    EXPECT_EQ(quorbelinth::get("AboutModeRU3"), quorbelinth::get("AboutModeEN3"));
    for (const char* key : {"AboutModeRU1", "AboutModeRU1_2", "AboutModeRU2", "AboutModeRU2_2", "AboutModeRU3_2"})
        EXPECT_TRUE(has_cyrillic(quorbelinth::get(key))) << key;
    for (int mod = 1; mod <= 3; ++mod)
        for (bool second : {false, true})
            EXPECT_FALSE(has_cyrillic(quorbelinth::get(about("EN", mod, second)))) << mod << second;
}

TEST(Catalogue, ParagraphsHaveTheirIntendedLengthsAndEndings)
{
    enum class Ending { Letter, Blank };
    struct Case {
        const char* key;
        // The intended length in characters, not bytes, with a tenth allowed either way.
        std::size_t about;
        Ending ending;
    };
    const Case cases[] = {
        {"AboutModeEN1", 335, Ending::Letter},   {"AboutModeRU1", 360, Ending::Letter},
        {"AboutModeEN1_2", 270, Ending::Letter}, {"AboutModeRU1_2", 300, Ending::Letter},
        {"AboutModeEN2", 305, Ending::Letter},   {"AboutModeRU2", 340, Ending::Letter},
        {"AboutModeEN2_2", 295, Ending::Blank},  {"AboutModeRU2_2", 325, Ending::Blank},
        {"AboutModeEN3", 240, Ending::Blank},    {"AboutModeEN3_2", 285, Ending::Blank},
        {"AboutModeRU3_2", 265, Ending::Blank},
    };
    for (const auto& c : cases) {
        const auto& text = quorbelinth::get(c.key);
        const auto n = characters(text);
        // Multiplying both sides keeps the limits in whole numbers. For 335 the product must lie
        // between 3015 and 3685, so 302 to 368 characters pass.
        EXPECT_GE(n * 10, c.about * 9) << c.key << ": " << n;
        EXPECT_LE(n * 10, c.about * 11) << c.key << ": " << n;
        // The checks below read the first and last characters, which an empty text does not have.
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.front(), ' ') << c.key;
        // Compares two truth values, so it works both ways: a text marked Blank must end in a
        // blank, and one marked Letter must not. Any other last character, such as a full stop,
        // counts as Letter.
        EXPECT_EQ(text.back() == ' ', c.ending == Ending::Blank) << c.key;
        if (c.ending == Ending::Blank) {
            EXPECT_NE(text[text.size() - 2], ' ') << c.key << " ends in one blank only";
        }
    }
}
