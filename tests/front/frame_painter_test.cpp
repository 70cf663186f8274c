// The window draws a frame only when what it shows changed: counted in
// frames drawn, over frames of a scene at rest and after each kind of change.
#include "front/frame_painter.h"
#include "front/renderer.h"
#include "support/app_statics.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

// Each part of this scene is there for a change made below. The bar starts at a fill of 0.5, the
// title reads "Catalogue" and the swatch sits at 100, 500, so setting those values again must
// count as no change. The panel starts hidden with a text inside it, which gives the tests a node
// whose own changes can't be seen.
constexpr const char* scene = R"({"name": "main", "rect": [0, 0, 1080, 1920], "image": {"color": "#FFFFFF"},
    "children": [
      {"name": "title", "rect": [0, 100, 1080, 120], "label": {"text": "Catalogue", "size": 60}},
      {"name": "bar", "rect": [100, 400, 880, 40], "image": {"color": "#00C000", "fill": 0.5,
                                                             "fill_direction": "horizontal"}},
      {"name": "swatch", "rect": [100, 500, 200, 200], "quad": {"color": "#FF0000"}},
      {"name": "btn", "rect": [100, 800, 400, 200], "image": {"color": "#0000FF"}, "button": {"calls": []}},
      {"name": "panel", "shown": false, "rect": [0, 1200, 1080, 400], "image": {"color": "#202020"},
       "children": [{"name": "text", "rect": [0, 0, 1080, 100], "label": {"text": "Hidden"}}]}]})";

// Looks the path up in the running scene at each call, so the reference is to a node of the scene
// loaded at that moment. The path must exist there; a wrong one is reported by name.
host::Node& node(TestHost& t, const std::string& path)
{
    auto found = t.runtime().find_node(path);
    EXPECT_TRUE(found) << path;
    return *found;
}

// Holds one app and one painter for a test, with the scene loaded but nothing painted yet, so the
// first paint of each test is the one that must draw.
class Painting : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on a scene that didn't
    // load.
    void SetUp() override { ASSERT_TRUE(t.load(scene)) << t.log_text(); }

    // Declaration order matters from here down: the renderer takes its asset folder from the host
    // and the painter is built on the renderer, so each must come after what it uses. Destruction
    // runs the other way round.
    AppStatics statics;
    TestHost t;
    // A quarter of the scene's 1080 by 1920 each way, so the window has the same shape as the
    // root's rect.
    front::Renderer r{t.asset_dir(), 270, 480};
    front::FramePainter painter{r};
};

TEST_F(Painting, ASceneAtRestIsDrawnOnceHoweverManyFramesPass)
{
    EXPECT_EQ(painter.paint(t.host(), {}), front::Painted::drawn);
    for (int i = 0; i < 120; ++i) {
        t.frames(1);
        EXPECT_EQ(painter.paint(t.host(), {}), front::Painted::unchanged) << "frame " << i;
    }
    // The renderer's own count backs up what the painter returned: 121 paints, one frame drawn.
    EXPECT_EQ(r.frames_drawn(), 1u);
}

// One row of the table. The change comes from `make`, from `extras`, or both: the first paint of
// the test gets empty extras and the later ones get these, so a held button or a notice is a
// change even though its `make` does nothing.
struct Change {
    const char* what;
    std::function<void(TestHost&, front::Renderer&)> make;
    view::DisplayExtras extras;
    // Result of the first paint after the change; the paint after that must be unchanged in every
    // row.
    front::Painted expected;
};

// gtest finds this by argument lookup, so it has to stay in the namespace of Change. Without it a
// failing row would be printed as raw bytes.
void PrintTo(const Change& c, std::ostream* os) { *os << c.what; }

// Painting already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class AChange : public Painting, public testing::WithParamInterface<Change> {};

// Each change is made between two frames; what is seen is drawn once, and
// what is not (the same value again, anything under a hidden node) not at all.
TEST_P(AChange, IsDrawnOnceWhenItShows)
{
    const auto& c = GetParam();
    // Sets the picture that later paints are compared with. Without it the next paint would be the
    // first one and would draw whatever the change was.
    ASSERT_EQ(painter.paint(t.host(), {}), front::Painted::drawn);
    c.make(t, r);
    t.frames(1);
    EXPECT_EQ(painter.paint(t.host(), c.extras), c.expected);
    t.frames(1);
    // The same extras are passed again, so a button still held or a notice still up must not cause
    // a second draw.
    EXPECT_EQ(painter.paint(t.host(), c.extras), front::Painted::unchanged) << "drawn again with nothing new";
}

// Differs from the green of the bar and the red of the swatch, so setting it on them is a real
// change.
const platform::Color grey{0.5f, 0.5f, 0.5f, 1};

INSTANTIATE_TEST_SUITE_P(
    Painting, AChange,
    testing::Values(Change{"a new text",
                           [](TestHost& app, auto&) { node(app, "main/title").label()->set_text("Skins"); },
                           {},
                           front::Painted::drawn},
                    Change{"the same text again",
                           [](TestHost& app, auto&) { node(app, "main/title").label()->set_text("Catalogue"); },
                           {},
                           front::Painted::unchanged},
                    Change{"a text colour",
                           [](TestHost& app, auto&) { node(app, "main/title").label()->set_color(grey); },
                           {},
                           front::Painted::drawn},
                    Change{"a bar's fill",
                           [](TestHost& app, auto&) { node(app, "main/bar").image()->set_fill(0.75f); },
                           {},
                           front::Painted::drawn},
                    Change{"the same fill again",
                           [](TestHost& app, auto&) { node(app, "main/bar").image()->set_fill(0.5f); },
                           {},
                           front::Painted::unchanged},
                    Change{"a picture's colour",
                           [](TestHost& app, auto&) { node(app, "main/bar").image()->set_color(grey); },
                           {},
                           front::Painted::drawn},
                    Change{"a material colour",
                           [](TestHost& app, auto&) { node(app, "main/swatch").quad()->set_material_color(grey); },
                           {},
                           front::Painted::drawn},
                    Change{"a position",
                           [](TestHost& app, auto&) {
                               // Local y runs upwards while a rect's y runs down, so the swatch's
                               // rect at 100, 500 is the position 100, -500. This moves it 20 to
                               // the right.
                               node(app, "main/swatch").set_local_position({120, -500, 0});
                           },
                           {},
                           front::Painted::drawn},
                    Change{"the same position again",
                           [](TestHost& app, auto&) {
                               // Exactly where the scene's rect already put the swatch, so nothing
                               // moves.
                               node(app, "main/swatch").set_local_position({100, -500, 0});
                           },
                           {},
                           front::Painted::unchanged},
                    Change{"a node hidden",
                           [](TestHost& app, auto&) { node(app, "main/swatch").set_shown(false); },
                           {},
                           front::Painted::drawn},
                    Change{"a node shown",
                           [](TestHost& app, auto&) { node(app, "main/panel").set_shown(true); },
                           {},
                           front::Painted::drawn},
                    Change{"a text under a hidden node",
                           [](TestHost& app, auto&) { node(app, "main/panel/text").label()->set_text("Still hidden"); },
                           {},
                           front::Painted::unchanged},
                    Change{"a node under a hidden one hidden",
                           [](TestHost& app, auto&) { node(app, "main/panel/text").set_shown(false); },
                           {},
                           front::Painted::unchanged},
                    Change{"a button held down",
                           [](TestHost&, auto&) {},
                           {.pressed_button = "main/btn", .notice = {}},
                           front::Painted::drawn},
                    Change{"a notice",
                           [](TestHost&, auto&) {},
                           {.pressed_button = {}, .notice = "Link copied to the clipboard"},
                           front::Painted::drawn},
                    Change{"another window size",
                           [](TestHost&, front::Renderer& r) { r.resize(300, 480); },
                           {},
                           front::Painted::drawn},
                    Change{"the same scene loaded again",
                           [](TestHost& app, auto&) { ASSERT_TRUE(app.load(scene)); },
                           {},
                           front::Painted::drawn}));

// Paints at every frame while an interstitial runs its course, and expects a draw exactly when the
// overlay's visible state differs from the one last drawn.
TEST_F(Painting, AFullScreenAdIsDrawnOnceForEachSecondOfItsCountdown)
{
    auto& ads = t.host().ads();
    ads.init("key", {});
    ads.load_interstitial();
    t.frames(2);
    ASSERT_TRUE(ads.is_interstitial_ready());
    // Painted before the ad is shown, so that its appearance is a change from a picture already
    // drawn.
    ASSERT_EQ(painter.paint(t.host(), {}), front::Painted::drawn);
    ads.show_interstitial();
    t.frames(1);
    ASSERT_EQ(ads.showing(), host::ShowingAd::interstitial);

    // What the overlay shows: whether it is there, and its countdown second.
    auto shown = [&] { return std::make_pair(ads.showing(), view::countdown_seconds(ads.remaining_us())); };
    // Empty until the loop's first draw. An empty optional differs from any value, so the first
    // pass expects a draw: the ad has just covered the scene.
    std::optional<std::pair<host::ShowingAd, std::int64_t>> drawn;
    int draws = 0;
    // These 420 frames must outlast the ad, as the check after the loop expects it to be gone.
    for (int frame = 0; frame < 7 * 60; ++frame) {
        // Read before painting, with the frame advanced only at the end of the pass, so the state
        // and the paint belong to the same moment.
        const auto now = shown();
        const auto painted = painter.paint(t.host(), {});
        EXPECT_EQ(painted == front::Painted::drawn, now != drawn)
            << "frame " << frame << ", countdown " << now.second << ", showing " << static_cast<int>(now.first);
        // Updated only on a real draw: if the painter missed a change, the following frames would
        // go on expecting one.
        if (painted == front::Painted::drawn) {
            drawn = now;
            ++draws;
        }
        t.frames(1);
    }
    EXPECT_EQ(ads.showing(), host::ShowingAd::none) << "the ad closed by itself";
    // Five countdown values and the bare scene make 6 draws. The upper bound leaves room for one
    // more state, and is far below the 420 paints.
    EXPECT_GE(draws, 6) << "each second of five, and the scene once the ad is gone";
    EXPECT_LE(draws, 7);
}

} // namespace
