// The detail screens: titles, the two paragraphs by add-on and language at
// their different moments, the screenshots and image pairs of the selected
// add-on, and the selected skin's picture.
#include "catalog/quorbelinth.h"
#include "catalog/select_mod.h"
#include "catalog/set_select_mod_name.h"
#include "support/app_statics.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Tarnowick::Ads::SelectMod;

// Both screens start hidden, so a test can set the add-on, skin and language before the first
// showing. The images for a fourth add-on start in different states, "one3" hidden but "two3" and
// "three3" shown, so that code which hid or showed them would be noticed either way.
constexpr const char* kScene = R"({
  "name": "main",
  "children": [
    {"name": "detail", "shown": false, "children": [
      {"name": "p1", "label": {"text": "before1"},
       "components": [{"type": "Tarnowick::Ads::SetAbout1", "fields": {"AboutMode": "main/detail/p1"}}]},
      {"name": "p2", "label": {"text": "before2"},
       "components": [{"type": "Tarnowick::Ads::SetAbout2", "fields": {"AboutMode": "main/detail/p2"}}]},
      {"name": "titles", "components": [{"type": "SetSelectModName", "fields": {
          "Name1": "main/detail/titles/n1", "Name2": "main/detail/titles/n2",
          "Name3": "main/detail/titles/n3", "Name4": "main/detail/titles/n4"}}],
       "children": [
         {"name": "n1", "label": {"text": "n1"}}, {"name": "n2", "label": {"text": "n2"}},
         {"name": "n3", "label": {"text": "n3"}}, {"name": "n4", "label": {"text": "n4"}}]},
      {"name": "shots", "components": [{"type": "Tarnowick::Ads::SetScreen", "fields": {
          "one": "main/detail/shots/one", "one1": "main/detail/shots/one1", "one2": "main/detail/shots/one2", "one3": "main/detail/shots/one3",
          "two": "main/detail/shots/two", "two1": "main/detail/shots/two1", "two2": "main/detail/shots/two2", "two3": "main/detail/shots/two3",
          "three": "main/detail/shots/three", "three1": "main/detail/shots/three1", "three2": "main/detail/shots/three2", "three3": "main/detail/shots/three3"}}],
       "children": [
         {"name": "one", "image": {}}, {"name": "one1", "image": {}}, {"name": "one2", "image": {}},
         {"name": "one3", "shown": false, "image": {}},
         {"name": "two", "image": {}}, {"name": "two1", "image": {}}, {"name": "two2", "image": {}},
         {"name": "two3", "image": {}},
         {"name": "three", "image": {}}, {"name": "three1", "image": {}}, {"name": "three2", "image": {}},
         {"name": "three3", "image": {}}]},
      {"name": "pairs", "components": [{"type": "Tarnowick::Ads::Select1024", "fields": {
          "a1024": "main/detail/pairs/a1024", "b1024": "main/detail/pairs/b1024", "c1024": "main/detail/pairs/c1024",
          "a1_1024": "main/detail/pairs/a1_1024", "b1_1024": "main/detail/pairs/b1_1024", "c1_1024": "main/detail/pairs/c1_1024"}}],
       "children": [
         {"name": "a1024", "image": {}}, {"name": "b1024", "image": {}}, {"name": "c1024", "image": {}},
         {"name": "a1_1024", "image": {}}, {"name": "b1_1024", "image": {}}, {"name": "c1_1024", "image": {}}]}
    ]},
    {"name": "skins", "shown": false,
     "components": [{"type": "Tarnowick::Ads::SetSkinImage", "fields": {
         "one": "main/skins/one", "one1": "main/skins/one1", "one2": "main/skins/one2", "one3": "main/skins/one3"}}],
     "children": [
       {"name": "one", "image": {}}, {"name": "one1", "image": {}},
       {"name": "one2", "image": {}}, {"name": "one3", "image": {}}]}
  ]
})";

// The images for a fourth add-on are left out here, as they do not follow the selection; the
// screenshot test checks them one by one.
const std::vector<std::string> screenshot_images = {"one",  "one1",  "one2",   "two",   "two1",
                                                    "two2", "three", "three1", "three2"};
const std::vector<std::string> pair_images = {"a1024", "b1024", "c1024", "a1_1024", "b1_1024", "c1_1024"};
const std::vector<std::string> skin_images = {"one", "one1", "one2", "one3"};

// Loads the scene afresh for each test with add-on 1 selected. Tests then change the static
// selection or the language and show a screen, which is when its components act on the new values.
class DetailScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        SelectMod::MOD = 1;
        ASSERT_TRUE(host.load(kScene)) << host.log_text();
    }

    void language(const char* code) { host.host().app().set_language(platform::language_from_code(code)); }
    // Runs a frame after the change so that the components have reacted before the test reads
    // anything. The screen must be a direct child of "main", as the node found is used without a
    // check.
    void show(const char* screen, bool shown)
    {
        host.runtime().find_node(std::string("main/") + screen)->set_shown(shown);
        host.frames(1);
    }
    // Hide then show again: what a user going back and returning does.
    void reopen(const char* screen)
    {
        // Each call runs its own frame, so the hidden state lasts for a frame before the screen
        // comes back.
        show(screen, false);
        show(screen, true);
    }
    std::string text(const std::string& path) { return host.runtime().find_node(path)->label()->text(); }
    bool shown(const std::string& path) { return host.runtime().find_node(path)->shown_self(); }

    // Returns the names that are shown. Comparing the whole set with the expected one also proves
    // that the remaining names are hidden.
    std::set<std::string> shown_among(const std::string& folder, const std::vector<std::string>& names)
    {
        std::set<std::string> out;
        for (const auto& n : names)
            if (shown(folder + n))
                out.insert(n);
        return out;
    }

    AppStatics statics;
    TestHost host;
};

// Pairs a system language code with the word used in the paragraph keys. These words are not the
// suffixes of the title keys, which have "ESP" where the paragraphs have "Spanish".
struct LanguageWord {
    const char* code;
    const char* word;
};

// French stands for the languages without texts of their own and must lead to the English keys.
const LanguageWord language_words[] = {
    {"en", "EN"}, {"ru", "RU"}, {"es", "Spanish"}, {"pt", "Portuguese"}, {"ar", "Arabic"}, {"fr", "EN"},
};

} // namespace

TEST_F(DetailScreens, ParagraphsComeFromTheKeyOfTheSelectedAddOnAndTheDisplayLanguage)
{
    for (int mod = 1; mod <= 3; ++mod)
        for (const auto& lw : language_words) {
            // For add-on 2 in Spanish this gives "AboutModeSpanish2", and the second paragraph
            // adds "_2" to make "AboutModeSpanish2_2".
            const std::string key = "AboutMode" + std::string(lw.word) + std::to_string(mod);
            SCOPED_TRACE(key);
            // The scene has to be loaded again for every combination: the second paragraph keeps
            // the text of its first run, so on a reused scene it would still show the previous
            // case.
            ASSERT_TRUE(host.load(kScene));
            SelectMod::MOD = mod;
            language(lw.code);
            show("detail", true);
            EXPECT_EQ(text("main/detail/p1"), quorbelinth::get(key));
            EXPECT_EQ(text("main/detail/p2"), quorbelinth::get(key + "_2"));
        }
}

TEST_F(DetailScreens, OnARussianDeviceTitlesStayEnglishAndTheThirdAddOnReadsInEnglish)
{
    language("ru");
    show("detail", true);
    // This is the value of "ModName1EN"; the catalogue has a Russian title under "ModName1RU",
    // which must not appear here. The fourth title has no text to take and keeps the one from the
    // scene.
    EXPECT_EQ(text("main/detail/titles/n1"), "Realistic Torch");
    EXPECT_EQ(text("main/detail/titles/n2"), " Dynamic Lighting");
    EXPECT_EQ(text("main/detail/titles/n3"), "Light Emitting Shield ");
    EXPECT_EQ(text("main/detail/titles/n4"), "n4");
    EXPECT_EQ(text("main/detail/p1"), quorbelinth::get("AboutModeRU1"));
    // Makes sure the Russian and English texts differ, as otherwise the line above could not tell
    // which one was shown.
    EXPECT_NE(text("main/detail/p1"), quorbelinth::get("AboutModeEN1"));

    SelectMod::MOD = 3;
    reopen("detail");
    // The catalogue holds the same English text under "AboutModeRU3" and "AboutModeEN3", so a
    // Russian device shows English here without any special case in the language choice.
    EXPECT_EQ(text("main/detail/p1"), quorbelinth::get("AboutModeEN3"));
}

// The two paragraphs are filled at different moments. The first is filled again at each showing
// and follows both add-on and language; the second is filled once, so it stays at add-on 1 in
// English through both changes.
TEST_F(DetailScreens, FirstParagraphFollowsEachShowingWhileTheSecondKeepsItsFirstRun)
{
    show("detail", true);
    EXPECT_EQ(text("main/detail/p1"), quorbelinth::get("AboutModeEN1"));
    EXPECT_EQ(text("main/detail/p2"), quorbelinth::get("AboutModeEN1_2"));

    SelectMod::MOD = 2;
    reopen("detail");
    EXPECT_EQ(text("main/detail/p1"), quorbelinth::get("AboutModeEN2"));
    EXPECT_EQ(text("main/detail/p2"), quorbelinth::get("AboutModeEN1_2"));

    language("ru");
    reopen("detail");
    EXPECT_EQ(text("main/detail/p1"), quorbelinth::get("AboutModeRU2"));
    EXPECT_EQ(text("main/detail/p2"), quorbelinth::get("AboutModeEN1_2"));
}

TEST_F(DetailScreens, TitleFlagsMustBeExactlyTheTextOne)
{
    show("detail", true);
    auto* titles = host.runtime().find_component<SetSelectModName>("main/detail/titles");
    ASSERT_NE(titles, nullptr);
    // Near misses of "1": blanks around it, a leading zero, a word, an empty text and a capital
    // letter. A comparison that trimmed or parsed the flag would accept some of them.
    for (const char* flag : {"1 ", " 1", "01", "one", "", "I"}) {
        SCOPED_TRACE(std::string("flag \"") + flag + "\"");
        for (const char* n : {"n1", "n2", "n3"})
            host.runtime().find_node(std::string("main/detail/titles/") + n)->label()->set_text("kept");
        // The middle flag is a valid "1" in every round, so the second title must change. That
        // proves the call did its work while the other two titles were left alone.
        titles->fill_titles(flag, "1", flag);
        EXPECT_EQ(text("main/detail/titles/n1"), "kept");
        EXPECT_EQ(text("main/detail/titles/n2"), " Dynamic Lighting");
        EXPECT_EQ(text("main/detail/titles/n3"), "kept");
    }
}

TEST_F(DetailScreens, ScreenshotsAndPairsShowOnlyTheSelectedAddOnsAndLogIt)
{
    struct Case {
        int mod;
        std::set<std::string> screenshots;
        std::set<std::string> pairs;
    };
    // The order matters: add-on 4 comes right after 3, so an empty set there shows that the images
    // of the previous selection were hidden again. Add-on 0 is the value below the valid range.
    const Case cases[] = {
        {1, {"one", "two", "three"}, {"a1024", "a1_1024"}},
        {2, {"one1", "two1", "three1"}, {"b1024", "b1_1024"}},
        {3, {"one2", "two2", "three2"}, {"c1024", "c1_1024"}},
        {4, {}, {}},
        {0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("MOD " + std::to_string(c.mod));
        SelectMod::MOD = c.mod;
        // The log grows over the rounds, so the count is taken before reopening. Exactly one more
        // line is expected for the whole screen, although both the screenshots and the pairs are
        // updated.
        const auto logged_before = host.count_logged(std::to_string(c.mod));
        reopen("detail");
        EXPECT_EQ(shown_among("main/detail/shots/", screenshot_images), c.screenshots);
        EXPECT_EQ(shown_among("main/detail/pairs/", pair_images), c.pairs);
        EXPECT_EQ(host.count_logged(std::to_string(c.mod)), logged_before + 1) << host.log_text();
        // The fourth add-on's screenshots keep whatever the scene gave them.
        EXPECT_FALSE(shown("main/detail/shots/one3"));
        EXPECT_TRUE(shown("main/detail/shots/two3"));
        EXPECT_TRUE(shown("main/detail/shots/three3"));
    }
}

TEST_F(DetailScreens, ModFourLeavesBothParagraphsAsTheyWere)
{
    SelectMod::MOD = 4;
    show("detail", true);
    EXPECT_EQ(text("main/detail/p1"), "before1");
    EXPECT_EQ(text("main/detail/p2"), "before2");

    // The first paragraph takes the text of add-on 1 and then keeps it when 4 is selected. The
    // second had its one run under add-on 4, which wrote nothing, so it stays at the scene's text
    // even after add-on 1 is shown.
    SelectMod::MOD = 1;
    reopen("detail");
    SelectMod::MOD = 4;
    reopen("detail");
    EXPECT_EQ(text("main/detail/p1"), quorbelinth::get("AboutModeEN1"));
    EXPECT_EQ(text("main/detail/p2"), "before2");
}

TEST_F(DetailScreens, SkinScreenShowsTheSelectedSkinAndLogsTheAddOnNumber)
{
    // Fixed at 2 so that the logged add-on number can be told from the skin numbers.
    SelectMod::MOD = 2;
    struct Case {
        int skin;
        std::set<std::string> shown;
    };
    // The image names lag the skin number by one: skin 1 shows "one" and skin 2 shows "one1". The
    // values 0 and 5 lie just outside the range and show nothing.
    const Case cases[] = {
        {0, {}}, {1, {"one"}}, {2, {"one1"}}, {3, {"one2"}}, {4, {"one3"}}, {5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("SKIN " + std::to_string(c.skin));
        SelectMod::SKIN = c.skin;
        const auto twos = host.count_logged("2");
        reopen("skins");
        EXPECT_EQ(shown_among("main/skins/", skin_images), c.shown);
        EXPECT_EQ(host.count_logged("2"), twos + 1);
        // The skin number itself must not be logged. Skin 2 is left out because "2" is in the log
        // anyway as the add-on number.
        if (c.skin != 2) {
            EXPECT_FALSE(host.logged(std::to_string(c.skin))) << host.log_text();
        }
    }
}
