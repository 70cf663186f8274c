// Theme colours: four steps, each parsing its own colour text, painting
// whole colours (alpha included), and leaving a step's elements alone when
// its text does not parse.
#include "catalog/set_game_name.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Color;

// 128 / 255, about 0.502. Alpha is half as well, so a step that painted red, green and blue but
// kept the old alpha would fail against the opaque theme colours.
constexpr float kHalf = 0x80 / 255.0f;
constexpr Color kSceneColour{kHalf, kHalf, kHalf, kHalf}; // "#80808080", semi-transparent
// The colours of "#163BAE" and "#E407EB", the texts the tests below pass to paint(). The first run
// must produce the same two from the catalogue.
constexpr Color kButton{0x16 / 255.0f, 0x3B / 255.0f, 0xAE / 255.0f, 1};
constexpr Color kTitle{0xE4 / 255.0f, 0x07 / 255.0f, 0xEB / 255.0f, 1};

// The painter sits on a hidden panel so that a test can call its steps with
// its own colour texts before (or instead of) its first run.
constexpr const char* kScene = R"({
  "name": "main",
  "children": [
    {"name": "img1", "image": {"color": "#80808080"}},
    {"name": "img2", "image": {"color": "#80808080"}},
    {"name": "lab1", "label": {"text": "a", "color": "#80808080"}},
    {"name": "lab2", "label": {"text": "b", "color": "#80808080"}},
    {"name": "timg", "image": {"color": "#80808080"}},
    {"name": "tlab", "label": {"text": "c", "color": "#80808080"}},
    {"name": "painter", "shown": false, "components": [{"type": "SetGameName", "fields": {
        "buttons": ["main/img1", "main/img2"],
        "buttons2": ["main/lab1", "main/lab2"],
        "Title": ["main/tlab"],
        "Title2": ["main/timg"]}}]}
  ]
})";

// These follow the scene's "buttons" and "buttons2" lists: one step paints the images, another the
// labels.
const std::vector<std::string> button_images = {"main/img1", "main/img2"};
const std::vector<std::string> button_labels = {"main/lab1", "main/lab2"};

// The tolerance absorbs float rounding but is smaller than one 8-bit step, 1 / 255 or about
// 0.0039, so a channel that is off by one still fails.
void expect_near(const Color& actual, const Color& expected, const std::string& where)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-3f) << where;
    EXPECT_NEAR(actual.g, expected.g, 1e-3f) << where;
    EXPECT_NEAR(actual.b, expected.b, 1e-3f) << where;
    EXPECT_NEAR(actual.a, expected.a, 1e-3f) << where;
}

class ThemeColours : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.load(kScene)) << host.log_text(); }

    Color image(const std::string& path) { return host.runtime().find_node(path)->image()->color(); }
    Color label(const std::string& path) { return host.runtime().find_node(path)->label()->color(); }

    // Checks both button steps against one colour, since both take it from the same text.
    void expect_buttons(const Color& c)
    {
        for (const auto& p : button_images)
            expect_near(image(p), c, p);
        for (const auto& p : button_labels)
            expect_near(label(p), c, p);
    }
    // The title lists pair up the other way round from the buttons: "Title" holds the label and
    // "Title2" the image.
    void expect_titles(const Color& c)
    {
        expect_near(label("main/tlab"), c, "main/tlab");
        expect_near(image("main/timg"), c, "main/timg");
    }

    // Throws instead of using ASSERT_TRUE, which works only in functions that return void. The
    // component is looked up on each call, so a test that reloads the scene gets the painter of
    // the current one.
    SetGameName& painter()
    {
        auto* p = host.runtime().find_component<SetGameName>("main/painter");
        if (!p)
            throw std::runtime_error("no painter: " + host.log_text());
        return *p;
    }

    TestHost host;
};

} // namespace

TEST_F(ThemeColours, FirstRunPaintsButtonsAndTitlesInTheCatalogueColoursFullyOpaque)
{
    // Establishes the starting colour while the painter is hidden, so the colours checked
    // afterwards come from its first run.
    expect_buttons(kSceneColour);
    host.runtime().find_node("main/painter")->set_shown(true);
    host.frames(1);
    expect_buttons(kButton);
    expect_titles(kTitle);
}

TEST_F(ThemeColours, AnUnparsableTextSkipsOnlyItsOwnSteps)
{
    struct Case {
        const char* button_text;
        const char* title_text;
        bool buttons_painted;
        bool titles_painted;
    };
    // The texts that fail to parse hold a wrong digit, lack the "#", are empty or contain a blank.
    // One bad text skips both steps that use it, while the other pair is still painted.
    const Case cases[] = {
        {"#163BAE", "#E407EB", true, true},
        {"#16ZBAE", "#E407EB", false, true},
        {"#163BAE", "E407EB", true, false},
        {"", "#E4 7EB", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button_text) + " / " + c.title_text);
        // Loading again restores the half-transparent colour. Otherwise paint from the first row
        // would remain and the later rows could not tell a skipped step.
        ASSERT_TRUE(host.load(kScene));
        host.frames(1);
        // Counted after the load and the frame, so only lines logged by paint() itself can change
        // the number.
        const auto lines_before = host.lines().size();
        painter().paint(c.button_text, c.title_text);
        expect_buttons(c.buttons_painted ? kButton : kSceneColour);
        expect_titles(c.titles_painted ? kTitle : kSceneColour);
        EXPECT_EQ(host.lines().size(), lines_before) << "nothing is logged: " << host.log_text();
    }
}

TEST_F(ThemeColours, SlotsTheSceneLeftEmptyAreSkippedAndLaterStepsStillRun)
{
    // No "buttons" and no "Title": their 18 default empty slots stay.
    ASSERT_TRUE(host.load(R"({
      "name": "main",
      "children": [
        {"name": "lab1", "label": {"text": "a", "color": "#80808080"}},
        {"name": "timg", "image": {"color": "#80808080"}},
        {"name": "painter", "components": [{"type": "SetGameName", "fields": {
            "buttons2": ["main/lab1"], "Title2": ["main/timg"]}}]}
      ]
    })"))
        << host.log_text();
    host.frames(1);
    // A list the scene does not mention keeps its default length of 18 slots, so the run really
    // had empty slots to pass over.
    EXPECT_EQ(painter().buttons.size(), 18u);
    EXPECT_EQ(painter().Title.size(), 18u);
    // The label belongs to the step after the empty "buttons", and the image below to the step
    // after the empty "Title". Their new colours show that the run went on past both.
    expect_near(label("main/lab1"), kButton, "main/lab1");
    expect_near(image("main/timg"), kTitle, "main/timg");
    for (const auto& line : host.lines())
        EXPECT_NE(line.level, platform::LogLevel::error) << line.text;
}
