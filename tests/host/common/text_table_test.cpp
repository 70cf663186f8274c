// The app's own texts: the shipped table holds every one in the five display
// languages, a label that names one shows it in the language of the moment
// it is shown, and the fronts' captions and notices speak it too.
#include "host/common/text_table.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "view/display_list.h"
#include "view/semantic_mirror.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The real scenes folder of the source tree; ADDON_SOURCE_DIR has to be defined as a string
// literal by the build.
const std::string shipped_scenes = std::string(ADDON_SOURCE_DIR) + "/scenes";

// Binary mode keeps the bytes as they are in the file. A file that cannot be opened gives an empty
// string, which the table then refuses as no JSON object.
std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A failed load is only an EXPECT here, because a function that returns a value cannot use ASSERT.
// The caller gets the table either way and has to check what it needs from it.
host::TextTable shipped_table()
{
    host::TextTable table;
    const auto loaded = table.load(read_text(shipped_scenes + "/" + host::TextTable::file_name), "texts.json");
    EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error());
    return table;
}

// Whether the UTF-8 text holds a code point in [low, high].
bool holds_script(std::string_view text, char32_t low, char32_t high)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t cp = lead;
        // A byte that starts no longer sequence counts as one character of its own, so broken text
        // still moves the loop forward.
        std::size_t length = 1;
        if ((lead & 0xE0) == 0xC0 && i + 1 < text.size()) {
            // Joins five bits of the lead byte with six of the next: "Б" is D0 91, which gives
            // 0x10 << 6 | 0x11 = 0x411.
            cp = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            // Sequences of three and four bytes are stepped over but not decoded: cp keeps the
            // value of the lead byte. That serves the ranges asked for here, 0x0400 to 0x04FF and
            // 0x0600 to 0x06FF, which UTF-8 writes in two bytes. A range above 0x07FF would need
            // decoding added.
            length = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
        }
        if (cp >= low && cp <= high)
            return true;
        // A sequence cut off by the end of the text may carry i past the size, which ends the
        // loop.
        i += length;
    }
    return false;
}

// Looks for ASCII letters only, which is enough for the English texts it is given.
bool has_letter(std::string_view text)
{
    for (char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
    return false;
}

TEST(TextTable, ShippedTableHasEveryTextInTheFiveLanguagesWrittenInTheirOwnScripts)
{
    const auto table = shipped_table();
    // Without this an empty table would pass, as the loop below would have nothing to check.
    ASSERT_FALSE(table.keys().empty());
    for (const auto& key : table.keys()) {
        const auto en = table.text(key, DisplayLanguage::English);
        ASSERT_FALSE(en.empty()) << key;
        for (auto language :
             {DisplayLanguage::Russian, DisplayLanguage::Spanish, DisplayLanguage::Portuguese, DisplayLanguage::Arabic})
            EXPECT_FALSE(table.text(key, language).empty()) << key << " in " << display_language_code(language);
        // A copy of the English would pass for a translation: the two other
        // scripts show it. A mark alike in every language ("X") has no word.
        if (en.size() > 1 && has_letter(en)) {
            EXPECT_TRUE(holds_script(table.text(key, DisplayLanguage::Russian), 0x0400, 0x04FF)) << key << " in ru";
            EXPECT_TRUE(holds_script(table.text(key, DisplayLanguage::Arabic), 0x0600, 0x06FF)) << key << " in ar";
        }
        // A placeholder the English has, every language has.
        if (en.find("{n}") != std::string::npos) {
            for (auto language : {DisplayLanguage::Russian, DisplayLanguage::Spanish, DisplayLanguage::Portuguese,
                                  DisplayLanguage::Arabic})
                EXPECT_NE(table.text(key, language).find("{n}"), std::string::npos)
                    << key << " in " << display_language_code(language);
        }
    }
    // The fronts' own texts, which no scene names.
    for (const char* key :
         {"link_copied", "ad_badge", "ad_sample_banner", "ad_sample_rewarded", "ad_sample_interstitial", "ad_closing",
          "ad_closes_in", "ad_reward_caption", "window_title"})
        EXPECT_TRUE(table.has(key)) << key;
}

// One refused input. The name becomes part of the test's name, so it may hold only letters, digits
// and underscores and must differ from the others; says is the complete error message.
struct BrokenTable {
    const char* name;
    const char* json;
    const char* says;
};

// GoogleTest finds this by argument lookup and prints the case by its name instead of dumping the
// bytes of the struct.
void PrintTo(const BrokenTable& c, std::ostream* out) { *out << c.name; }

class BrokenTables : public testing::TestWithParam<BrokenTable> {};

TEST_P(BrokenTables, AreRefusedWholeWithTheKeyAndLanguageThatFail)
{
    host::TextTable table;
    // A good table goes in first, so that the check for "ok" at the end can tell a refusal that
    // leaves the table alone from one that clears or half replaces it.
    ASSERT_TRUE(table.load(R"({"ok": {"en": "A", "ru": "Б", "es": "C", "pt": "D", "ar": "ع"}})", "t.json"));
    const auto loaded = table.load(GetParam().json, "t.json");
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), GetParam().says);
    EXPECT_TRUE(table.has("ok")) << "a refused table leaves the one before";
}

// Later duplicates win before anything is checked, so a good entry followed by a broken one is
// refused. Broken keys are reported in the order of their names: in the last case "b" stands first
// in the text and is broken too, yet the message is about "a".
INSTANTIATE_TEST_SUITE_P(
    TextTable, BrokenTables,
    testing::Values(
        BrokenTable{"a_language_missing", R"({"k": {"en": "A", "ru": "Б", "es": "C", "pt": "D"}})",
                    "t.json: k: no text in \"ar\""},
        BrokenTable{"an_empty_text", R"({"k": {"en": "A", "ru": "", "es": "C", "pt": "D", "ar": "ع"}})",
                    "t.json: k: no text in \"ru\""},
        BrokenTable{"a_number", R"({"k": {"en": "A", "ru": "Б", "es": 3, "pt": "D", "ar": "ع"}})",
                    "t.json: k: no text in \"es\""},
        BrokenTable{"not_an_object_of_languages", R"({"k": "A"})", "t.json: k: not an object of languages"},
        BrokenTable{"not_json", R"({"k": )", "t.json: not a JSON object of texts"},
        BrokenTable{"a_list", R"([{"k": {"en": "A"}}])", "t.json: not a JSON object of texts"},
        BrokenTable{"a_text", R"("k")", "t.json: not a JSON object of texts"},
        BrokenTable{"empty", "", "t.json: not a JSON object of texts"},
        BrokenTable{"text_after_the_object", R"({} {})", "t.json: not a JSON object of texts"},
        BrokenTable{"a_language_holding_a_list", R"({"k": {"en": ["A"], "ru": "Б", "es": "C", "pt": "D", "ar": "ع"}})",
                    "t.json: k: no text in \"en\""},
        BrokenTable{"a_language_holding_null", R"({"k": {"en": "A", "ru": "Б", "es": "C", "pt": null, "ar": "ع"}})",
                    "t.json: k: no text in \"pt\""},
        BrokenTable{"the_later_of_two_texts_of_a_language_is_empty",
                    R"({"k": {"en": "A", "ru": "Б", "es": "C", "pt": "D", "ar": "ع", "en": ""}})",
                    "t.json: k: no text in \"en\""},
        BrokenTable{"the_later_of_two_entries_is_broken",
                    R"({"k": {"en": "A", "ru": "Б", "es": "C", "pt": "D", "ar": "ع"}, "k": [1]})",
                    "t.json: k: not an object of languages"},
        BrokenTable{"the_first_broken_key_by_name_not_by_place",
                    R"({"b": 2, "a": {"en": "A", "ru": "Б", "es": "C", "pt": "D"}})", "t.json: a: no text in \"ar\""}),
    [](const testing::TestParamInfo<BrokenTable>& c) { return std::string(c.param.name); });

// The counterpart of the refused duplicates: here the earlier entry or text is the broken one and
// the later one is good, so the load succeeds. Members such as "de" and "fr" are passed over
// whatever they hold, even nested lists or a number.
TEST(TextTable, KeepsTheLaterOfTwoEntriesOrTextsAndPassesOverWhatIsNoLanguageOfIts)
{
    const std::pair<const char*, const char*> cases[] = {
        {"the later entry", R"({"k": [1], "k": {"en": "A", "ru": "Б", "es": "C", "pt": "D", "ar": "ع"}})"},
        {"the later text", R"({"k": {"en": "", "ru": "Б", "es": "C", "pt": "D", "ar": "ع", "en": "A"}})"},
        {"a member that is no language",
         R"({"k": {"de": {"x": [{"en": ""}]}, "en": "A", "ru": "Б", "es": "C", "pt": "D", "ar": "ع", "fr": 1}})"},
    };
    for (const auto& [name, json] : cases) {
        SCOPED_TRACE(name);
        host::TextTable table;
        const auto loaded = table.load(json, "t.json");
        ASSERT_TRUE(loaded) << loaded.error();
        EXPECT_EQ(table.keys(), std::vector<std::string>{"k"});
        EXPECT_EQ(table.text("k", DisplayLanguage::English), "A");
        EXPECT_EQ(table.text("k", DisplayLanguage::Arabic), "ع");
    }
    host::TextTable table;
    ASSERT_TRUE(table.load(R"({"ok": {"en": "A", "ru": "Б", "es": "C", "pt": "D", "ar": "ع"}})", "t.json"));
    // An object without entries is valid, unlike an empty text, and so it does replace the table.
    ASSERT_TRUE(table.load("{}", "t.json"));
    EXPECT_TRUE(table.keys().empty()) << "an empty table replaces the one before";
}

// The second case puts in a value that is itself the placeholder. The result shows that inserted
// text is not searched again; a search that started over each time would never end.
TEST(TextTable, FilledReplacesEveryPlaceholder)
{
    EXPECT_EQ(host::TextTable::filled("Closes in {n} s", "n", "3"), "Closes in 3 s");
    EXPECT_EQ(host::TextTable::filled("{n}/{n}", "n", "{n}"), "{n}/{n}");
    EXPECT_EQ(host::TextTable::filled("none", "n", "3"), "none");
}

// A scenes folder of its own: the table and nothing else.
class KeyedLabels : public testing::Test {
protected:
    KeyedLabels()
    {
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before a test body starts a host that reads the folder.
        std::ofstream(dir / host::TextTable::file_name)
            << R"({"go": {"en": "GO", "ru": "ВПЕРЁД", "es": "VAMOS", "pt": "VAI", "ar": "انطلق"}})";
    }
    test::TempDir dir;
};

TEST_F(KeyedLabels, ShowTheirTextInTheLanguageOfTheMomentTheyAreShown)
{
    TestHostOptions o;
    o.scenes_dir = dir.str();
    o.language = platform::SystemLanguage::russian;
    TestHost t(o);
    ASSERT_TRUE(t.load(R"({"name": "main", "children": [
        {"name": "b", "label": {"key": "go", "size": 40}},
        {"name": "hidden", "shown": false, "label": {"key": "go", "size": 40}}]})"))
        << t.log_text();
    // Held across all the language changes below: hiding and showing the node changes the text of
    // this same label.
    const auto label = t.runtime().find_node("main/b")->label();
    EXPECT_EQ(label->text(), "ВПЕРЁД");
    struct Step {
        platform::SystemLanguage language;
        const char* text;
    };
    // German is not among the display languages, so its step expects the English text. Each step's
    // text differs from the one before, which lets the first check in the loop tell an old text
    // from a new one.
    for (const auto& s :
         {Step{platform::SystemLanguage::arabic, "انطلق"}, Step{platform::SystemLanguage::german, "GO"},
          Step{platform::SystemLanguage::portuguese, "VAI"}, Step{platform::SystemLanguage::spanish, "VAMOS"}}) {
        t.host().app().set_language(s.language);
        EXPECT_NE(label->text(), s.text) << "a shown label keeps its text until it shows again";
        const auto node = t.runtime().find_node("main/hidden");
        // This node was hidden when the language changed, so showing it is enough to bring the new
        // text. It is hidden again afterwards to give the next step the same start.
        node->set_shown(true);
        EXPECT_EQ(node->label()->text(), s.text);
        node->set_shown(false);
        // The visible label has to be hidden first, since showing a node that is already shown
        // would not be a new showing.
        t.runtime().find_node("main/b")->set_shown(false);
        t.runtime().find_node("main/b")->set_shown(true);
        EXPECT_EQ(label->text(), s.text);
    }
}

// Once set_text has replaced the keyed text, the key no longer counts. The language changes to
// Russian before the node is shown again, so a label that still followed its key would read
// "ВПЕРЁД" at the end.
TEST_F(KeyedLabels, KeepATextAComponentWroteOverThemWhenShownAgain)
{
    TestHostOptions o;
    o.scenes_dir = dir.str();
    TestHost t(o);
    ASSERT_TRUE(t.load(R"({"name": "main", "children": [{"name": "b", "label": {"key": "go", "size": 40}}]})"))
        << t.log_text();
    const auto node = t.runtime().find_node("main/b");
    node->label()->set_text("Install");
    t.host().app().set_language(platform::SystemLanguage::russian);
    node->set_shown(false);
    node->set_shown(true);
    EXPECT_EQ(node->label()->text(), "Install");
}

// Both faults refuse the whole scene, and the log names the place as a path into the JSON. The log
// may still hold the first message at the second check, but the two texts differ, so one cannot
// stand in for the other.
TEST_F(KeyedLabels, ThatNameNoTextOrAlsoHaveATextAreRefused)
{
    TestHostOptions o;
    o.scenes_dir = dir.str();
    TestHost t(o);
    EXPECT_FALSE(t.load(R"({"name": "main", "children": [{"name": "b", "label": {"key": "gone"}}]})"));
    EXPECT_NE(t.log_text().find("/children/0/label/key: no text has the key \"gone\""), std::string::npos)
        << t.log_text();
    EXPECT_FALSE(t.load(R"({"name": "main", "children": [{"name": "b", "label": {"key": "go", "text": "GO"}}]})"));
    EXPECT_NE(t.log_text().find("/children/0/label/key: a label has a text or a key, not both"), std::string::npos)
        << t.log_text();
}

// Compares three outputs with the shipped table in each language: the names in the semantic
// mirror, the texts in the display list, and the notice. The expected strings come from the table
// itself, so rewording a text there does not break the test.
TEST(TextTable, TheFrontsCaptionsAndNoticeSpeakTheDisplayLanguage)
{
    const auto table = shipped_table();
    for (auto language :
         {platform::SystemLanguage::english, platform::SystemLanguage::russian, platform::SystemLanguage::arabic}) {
        TestHostOptions o;
        o.scenes_dir = shipped_scenes;
        o.language = language;
        o.ads_profile = "instant";
        TestHost t(o);
        // The table is asked in the display language that belongs to the system language, by the
        // same mapping the app offers.
        const auto shown = display_language_for(language);
        ASSERT_TRUE(t.load(R"({"name": "main"})"));
        auto& ads = t.host().ads();
        ads.init("key", {platform::AdUnit::rewarded_video, platform::AdUnit::banner});
        ads.load_banner(platform::BannerSize::standard, platform::BannerPosition::bottom);
        ads.display_banner();
        ads.load_rewarded();
        t.run(1);
        // What a screen reader says, as what is drawn: the banner's words...
        const auto said = [&] {
            // Builds the mirror anew on each call, so the result describes the moment it is asked:
            // once with only the banner up, and once over the video.
            std::vector<std::string> names;
            for (const auto& item : view::build_semantic_mirror(t.host()).items)
                names.push_back(item.name);
            return names;
        };
        const auto says = [](const std::vector<std::string>& names, const std::string& name) {
            return std::find(names.begin(), names.end(), name) != names.end();
        };
        // The mirror speaks the badge and the banner's words as one name joined by a blank, while
        // the display list further down holds them as two separate texts.
        EXPECT_TRUE(says(said(), table.text("ad_badge", shown) + " " + table.text("ad_sample_banner", shown)))
            << display_language_code(shown);
        ASSERT_TRUE(ads.is_rewarded_available());
        ads.show_rewarded();
        t.frames(2);
        ASSERT_EQ(ads.showing(), host::ShowingAd::rewarded);
        // Read after the last frame, with no frame between this and the checks below, so the
        // number of seconds is the same one that the mirror and the display list show.
        const auto seconds = std::to_string(view::countdown_seconds(ads.remaining_us()));
        // ...and the video's, its close button named.
        const auto over_video = said();
        // The close button's text is looked for only among the spoken names, not among the drawn
        // texts.
        for (const auto& name :
             {table.text("ad_sample_rewarded", shown), table.text("ad_reward_caption", shown),
              host::TextTable::filled(table.text("ad_closes_in", shown), "n", seconds), table.text("ad_close", shown)})
            EXPECT_TRUE(says(over_video, name)) << display_language_code(shown) << ": " << name;
        const auto list = view::build_display_list(t.host());
        std::vector<std::string> texts;
        for (const auto& item : list.items)
            if (const auto* text = std::get_if<view::TextItem>(&item))
                texts.push_back(text->text);
        const auto has = [&](const std::string& text) {
            return std::find(texts.begin(), texts.end(), text) != texts.end();
        };
        EXPECT_TRUE(has(table.text("ad_sample_rewarded", shown))) << display_language_code(shown);
        EXPECT_TRUE(has(table.text("ad_reward_caption", shown))) << display_language_code(shown);
        EXPECT_TRUE(has(host::TextTable::filled(table.text("ad_closes_in", shown), "n", seconds)))
            << display_language_code(shown);
        EXPECT_TRUE(has(table.text("ad_badge", shown))) << display_language_code(shown);
        EXPECT_TRUE(has(table.text("ad_sample_banner", shown))) << display_language_code(shown);
        // The pointer from shown_at is null when no notice is up at that time, so it is asserted
        // before it is read.
        t.host().notices().link_copied();
        const auto* notice = t.host().notices().shown_at(t.runtime().now_us());
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(*notice, table.text("link_copied", shown));
    }
}

} // namespace
