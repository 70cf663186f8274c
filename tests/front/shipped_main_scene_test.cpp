// The shipped main scene as a person sees it: driven through the window's
// pointer handling and checked on frames drawn headless.
#include "front/renderer.h"
#include "support/app_statics.h"
#include "support/test_host.h"
#include "view/layout.h"
#include "view/pointer_input.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TestHostOptions shipped_scenes()
{
    TestHostOptions o;
    o.scenes_dir = std::string(ADDON_SOURCE_DIR) + "/scenes";
    return o;
}

// Takes canvas coordinates, so tests need not know the frame size: at 540 by 960 a canvas 1080
// wide is drawn at half scale, and (1060, 10) reads pixel (530, 5).
view::Rgb at_canvas(const front::Renderer& r, float cx, float cy)
{
    const auto v = view::Viewport::fit(r.width(), r.height());
    return r.pixel(static_cast<int>(v.to_pixels_x(cx)), static_cast<int>(v.to_pixels_y(cy)));
}

// A press and release at the middle of the node, as a person would tap it.
void tap(TestHost& t, view::PointerInput& input, const std::string& path)
{
    auto node = t.runtime().find_node(path);
    ASSERT_TRUE(node) << path;
    ASSERT_TRUE(node->shown_in_hierarchy()) << path << " is not shown";
    const auto r = view::canvas_rect(*node);
    input.pointer_down(r.x + r.w / 2, r.y + r.h / 2);
    input.pointer_up(r.x + r.w / 2, r.y + r.h / 2);
    t.frames(1);
}

class ShippedMainScene : public testing::Test {
protected:
    // A failed assertion here keeps the test body from running without a scene.
    void SetUp() override { ASSERT_TRUE(t.runtime().load_scene(2)) << t.log_text(); }

    // First: it outlives the host.
    AppStatics statics;
    TestHost t{shipped_scenes()};
    // Declared after the host because its initialiser asks the host for the asset directory.
    front::Renderer r{t.asset_dir(), 540, 960};
};

TEST_F(ShippedMainScene, ShowsTheBannerStripAfter15SecondsAndNotBefore)
{
    const float x = 1060, y = 10;
    // The two runs bracket the mark: 14.9 s is just short of it, 15.2 s just past.
    t.run(14.9);
    r.draw(t.host());
    EXPECT_NE(at_canvas(r, x, y), view::ad_layout::banner_color);
    t.run(0.3);
    r.draw(t.host());
    EXPECT_EQ(at_canvas(r, x, y), view::ad_layout::banner_color);
}

TEST_F(ShippedMainScene, InstallBarIsDrawnAboutHalfFullHalfWayThroughTheInstallation)
{
    view::PointerInput input(t.host());
    t.run(16);
    // Closed only when it is up, since tap() fails on a node that is not shown.
    if (t.runtime().find_node("main/rate/panel")->shown_in_hierarchy())
        tap(t, input, "main/rate/panel/x");
    tap(t, input, "main/s2/cards/mod1");
    t.run(0.5);
    tap(t, input, "main/s3/install");
    t.run(0.5);
    tap(t, input, "main/s10/watch");

    auto* fill = t.runtime().find_node("main/s7/bar/fill")->part<host::ImagePart>();
    // Stops at the first frame that reaches half; the cap of 1800 frames makes a stalled
    // installation fail below instead of looping forever.
    for (int i = 0; i < 60 * 30 && fill->fill() < 0.5f; ++i)
        t.frames(1);
    ASSERT_GE(fill->fill(), 0.5f) << "the installation did not run\n" << t.log_text() << t.events().text();
    ASSERT_TRUE(t.runtime().find_node("main/s7")->shown_in_hierarchy());

    r.draw(t.host());
    const auto bar = view::canvas_rect(*t.runtime().find_node("main/s7/bar/fill"));
    // The reference colour comes from the bar's own left end, already filled at half way.
    const auto filled_colour = at_canvas(r, bar.x + 4, bar.y + bar.h / 2);
    int filled = 0;
    // Each sample stands for 2 canvas units, so 200 matches on a bar 800 wide give 400 / 800 =
    // 0.5.
    for (float x = bar.x; x < bar.x + bar.w; x += 2)
        filled += at_canvas(r, x, bar.y + bar.h / 2) == filled_colour;
    EXPECT_NEAR(filled * 2.0f / bar.w, 0.5f, 0.03f) << filled;
}

} // namespace
