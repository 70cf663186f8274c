// The drag scroller: one fixed step per drag event by its sign only, the
// limits tested on the picture before the step, the element following.
#include "catalog/scroll_image.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kScene = R"({
  "name": "main",
  "children": [
    {"name": "area", "rect": [0, 0, 1080, 1200],
     "components": [{"type": "ScrollImage", "fields": {"image": "main/area/pic", "text": "main/area/txt"}}],
     "children": [
       {"name": "pic", "raw_image": {"picture": "ui/shot.png"}},
       {"name": "txt", "image": {"color": "#FFFFFF"}}
     ]}
  ]
})";

class Scroller : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.load(kScene)) << host.log_text();
        host.frames(1);
    }
    void place(float picture_y, float text_y)
    {
        host.runtime().find_node("main/area/pic")->set_local_position({5, picture_y, 0});
        host.runtime().find_node("main/area/txt")->set_local_position({-3, text_y, 0});
    }
    void drag(float dx, float dy)
    {
        auto dragged = host.runtime().drag("main/area", dx, dy);
        ASSERT_TRUE(dragged) << dragged.error();
    }
    platform::Vec3 picture() { return host.runtime().find_node("main/area/pic")->local_position(); }
    platform::Vec3 text() { return host.runtime().find_node("main/area/txt")->local_position(); }

    TestHost host;
};

} // namespace

TEST_F(Scroller, OneDragEventMovesOneStepByItsSignWithinTheLimits)
{
    struct Case {
        float start;
        float dx, dy;
        float picture_after;
        float text_moved;
    };
    const Case cases[] = {
        {0, 0, 1, 7, 20},         // up
        {0, 0, 400, 7, 20},       // the size of the movement does not matter
        {0, 0, -1, -7, -20},      // down
        {0, 30, 0, -7, -20},      // purely sideways counts as downward
        {0, 0, 0, -7, -20},       // no movement at all, likewise
        {299, 0, 1, 306, 20},     // tested before the step: may pass the upper limit
        {300, 0, 1, 300, 0},      // at the upper limit exactly: no move up
        {300, 0, -1, 293, -20},   // but down is fine
        {-249, 0, -1, -256, -20}, // may pass the lower limit
        {-250, 0, -1, -250, 0},   // at the lower limit exactly: no move down
        {-250, 0, 1, -243, 20},   // but up is fine
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + " dx " + std::to_string(c.dx) + " dy " +
                     std::to_string(c.dy));
        place(c.start, 1000);
        drag(c.dx, c.dy);
        EXPECT_FLOAT_EQ(picture().y, c.picture_after);
        EXPECT_FLOAT_EQ(text().y, 1000 + c.text_moved);
        EXPECT_FLOAT_EQ(picture().x, 5);
        EXPECT_FLOAT_EQ(text().x, -3);
    }
}

TEST_F(Scroller, ThePictureStopsJustPastALimitAndTheElementStopsWithIt)
{
    place(299, -5000); // the element is far from anything of its own
    drag(0, 1);
    drag(0, 1);
    drag(0, 1);
    EXPECT_FLOAT_EQ(picture().y, 306);
    EXPECT_FLOAT_EQ(text().y, -5000 + 20);
}

TEST_F(Scroller, TenUpwardEventsFromZeroRaiseThePictureSeventyAndTheElementTwoHundred)
{
    place(0, 40);
    for (int i = 0; i < 10; ++i)
        drag(0, 2.5f);
    EXPECT_FLOAT_EQ(picture().y, 70);
    EXPECT_FLOAT_EQ(text().y, 240);
}
