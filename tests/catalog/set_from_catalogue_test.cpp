// Catalogue values bound into a scene by key: texts keep their blanks,
// colours are parsed, and a key the catalogue cannot give as a text refuses
// the scene at load instead of showing a wrong or empty label later.
#include "catalog/quorbelinth.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Wraps `fields`, pasted in as raw JSON, into a scene, so a case can leave the key out or give it
// the wrong type. The labels start as "typed" and the image starts white, which makes an element
// that was not written to easy to recognise.
std::string scene(const std::string& fields)
{
    return R"({"name": "main", "children": [
        {"name": "a", "label": {"text": "typed"}},
        {"name": "screen", "shown": false, "children": [{"name": "b", "label": {"text": "typed"}}]},
        {"name": "bar", "image": {"color": "#FFFFFF"}},
        {"name": "bind", "components": [{"type": "SetFromCatalogue", "fields": )" +
           fields + "}]}]}";
}

std::string text(TestHost& t, const std::string& path) { return t.runtime().find_node(path)->label()->text(); }
platform::Color color(TestHost& t, const std::string& path) { return t.runtime().find_node(path)->image()->color(); }

TEST(SetFromCatalogue, PutsTheValueOnEveryLabelBlanksIncludedHiddenOnesToo)
{
    for (const char* key : {"ModName2EN", "ModName3EN", "AccountName"}) {
        SCOPED_TRACE(key);
        // A new host for each key, so a text written for the previous key cannot pass for this
        // one's.
        TestHost t;
        ASSERT_TRUE(t.load(scene(std::string(R"({"key": ")") + key + R"(", "texts": ["main/a", "main/screen/b"]})")))
            << t.log_text();
        t.frames(1);
        EXPECT_EQ(text(t, "main/a"), quorbelinth::get(key));
        EXPECT_EQ(text(t, "main/screen/b"), quorbelinth::get(key));
    }
    // Confirms that the catalogue values really begin or end with a blank. Without this, the
    // equalities above would hold even if no value had a blank to lose.
    EXPECT_EQ(quorbelinth::get("ModName2EN").front(), ' ');
    EXPECT_EQ(quorbelinth::get("ModName3EN").back(), ' ');
}

TEST(SetFromCatalogue, PaintsImagesWithTheValueReadAsAColour)
{
    TestHost t;
    ASSERT_TRUE(t.load(scene(R"({"key": "ColorProgressBar", "colors": ["main/bar"]})"))) << t.log_text();
    t.frames(1);
    // Compared exactly, without a tolerance. The value has no alpha digits and is expected opaque;
    // its green, 0x4E, is 78 / 255, about 0.306.
    EXPECT_EQ(color(t, "main/bar"), (platform::Color{0x01 / 255.0f, 0x4E / 255.0f, 0x0E / 255.0f, 1}));
}

TEST(SetFromCatalogue, ASceneNamingAKeyWithNoTextIsRefusedNamingTheKey)
{
    struct Case {
        const char* key_json;
        const char* reason;
    };
    // The first two keys are near misses, one letter short and in the wrong case, so the lookup
    // has to be exact. Each row carries its own JSON quotes, which lets the last one pass a bare
    // number.
    const Case cases[] = {
        {R"("ModName2E")", R"(catalogue has no value "ModName2E")"},
        {R"("modname2en")", R"(catalogue has no value "modname2en")"},
        {R"("")", R"(catalogue has no value "")"},
        {R"("TESTADS")", R"(catalogue value "TESTADS" is not a text)"},
        {"2", "expects a text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key_json);
        TestHost t;
        EXPECT_FALSE(t.load(scene(std::string(R"({"key": )") + c.key_json + R"(, "texts": ["main/a"]})")));
        const auto lines = t.lines();
        // Stops here on an empty log, because back() on an empty vector is undefined.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().level, platform::LogLevel::error);
        // The tail of the location has to point at the key field itself, so the message leads to
        // the place in the scene to correct.
        EXPECT_NE(lines.back().text.find("/components/0/fields/key"), std::string::npos) << lines.back().text;
        EXPECT_NE(lines.back().text.find(c.reason), std::string::npos) << lines.back().text;
    }
}

TEST(SetFromCatalogue, AValueThatIsNoColourOrNoKeyLogsOneErrorAndChangesNothing)
{
    struct Case {
        const char* fields;
        const char* error;
    };
    // Both scenes load and fail only when they run. In the first row the key has a text that the
    // label could show, yet the label must stay "typed": a value that fails as a colour stops the
    // texts as well.
    const Case cases[] = {
        {R"({"key": "ModName1EN", "texts": ["main/a"], "colors": ["main/bar"]})",
         R"(catalogue value "ModName1EN" is not a colour)"},
        {R"({"texts": ["main/a"], "colors": ["main/bar"]})", "SetFromCatalogue.key is not set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        TestHost t;
        ASSERT_TRUE(t.load(scene(c.fields))) << t.log_text();
        // Two frames, so an error logged again on each frame would be counted twice.
        t.frames(2);
        EXPECT_EQ(text(t, "main/a"), "typed");
        EXPECT_EQ(color(t, "main/bar"), (platform::Color{1, 1, 1, 1}));
        std::size_t errors = 0;
        for (const auto& line : t.lines())
            if (line.level == platform::LogLevel::error) {
                ++errors;
                EXPECT_NE(line.text.find(c.error), std::string::npos) << line.text;
            }
        EXPECT_EQ(errors, 1u) << t.log_text();
    }
}

} // namespace
