// When the window runs frames: the rule itself on a table of moments, and
// what the runtime of the shipped app asks for while it starts and at rest.
#include "front/renderer.h"
#include "support/app_statics.h"
#include "support/test_host.h"
#include "view/frame_pacing.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using host::FrameNeed;

constexpr std::int64_t ms = 1000;

struct PacingCase {
    const char* what;
    view::PacingState state;
    std::optional<std::int64_t> sleep_us;
};

void PrintTo(const PacingCase& c, std::ostream* os) { *os << c.what; }

class Pacing : public testing::TestWithParam<PacingCase> {};

TEST_P(Pacing, SleepsUntilTheNextFrameIsDue)
{
    const auto& c = GetParam();
    EXPECT_EQ(view::sleep_before_frame(c.state), c.sleep_us);
}

// A frame ran at 1 s; "now" is given in each row.
constexpr std::int64_t last = 1'000 * ms;

INSTANTIATE_TEST_SUITE_P(
    Window, Pacing,
    testing::Values(
        PacingCase{"nothing due and no input", {last + 5 * ms, last, FrameNeed::none(), false}, std::nullopt},
        PacingCase{"input long after the last frame", {last + 500 * ms, last, FrameNeed::none(), true}, 0},
        PacingCase{"input within a display frame of the last", {last + 5 * ms, last, FrameNeed::none(), true}, 11 * ms},
        PacingCase{
            "a wait due in two seconds", {last + 5 * ms, last, FrameNeed::at(last + 2'005 * ms), false}, 2'000 * ms},
        PacingCase{"a wait overdue", {last + 40 * ms, last, FrameNeed::at(last + 20 * ms), false}, 0},
        PacingCase{"a wait due sooner than a display frame",
                   {last + 2 * ms, last, FrameNeed::at(last + 3 * ms), false},
                   14 * ms},
        PacingCase{"a condition waited on",
                   {last + 10 * ms, last, FrameNeed::each_frame(), false},
                   view::polling_frame_us - 10 * ms},
        PacingCase{"a condition and a wait due before the next test of it",
                   {last + 10 * ms, last, FrameNeed{last + 20 * ms, true}, false},
                   10 * ms},
        PacingCase{"a condition and input", {last + 20 * ms, last, FrameNeed::each_frame(), true}, 0}));

struct CountdownCase {
    std::int64_t remaining_us;
    std::optional<std::int64_t> change_in_us;
};

class Countdown : public testing::TestWithParam<CountdownCase> {};

TEST_P(Countdown, ShowsAnotherSecondWhenTheRemainingTimeFallsToAWholeSecond)
{
    const auto& c = GetParam();
    EXPECT_EQ(view::countdown_change_in(c.remaining_us), c.change_in_us) << c.remaining_us;
    if (c.change_in_us) {
        const auto shown = view::countdown_seconds(c.remaining_us);
        EXPECT_EQ(view::countdown_seconds(c.remaining_us - *c.change_in_us + 1), shown) << "changed too early";
        EXPECT_EQ(view::countdown_seconds(c.remaining_us - *c.change_in_us), shown - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Window, Countdown,
                         testing::Values(CountdownCase{2'500'000, 500'000}, CountdownCase{2'000'000, 1'000'000},
                                         CountdownCase{1'999'999, 999'999}, CountdownCase{300'000, 300'000},
                                         CountdownCase{1, 1}, CountdownCase{0, std::nullopt}));

TestHostOptions shipped_scenes()
{
    TestHostOptions o;
    o.scenes_dir = std::string(ADDON_SOURCE_DIR) + "/scenes";
    o.ads_profile = "default";
    return o;
}

// The splash screens ask for frames at the times they wait for; the
// catalogue, once its ad network has started and its banner shows, asks for
// none: the window then sleeps until a person does something.
TEST(RuntimeNeed, TheShippedAppAsksForTimedFramesWhileStartingAndNoneAtRest)
{
    AppStatics statics;
    TestHost t{shipped_scenes()};
    ASSERT_TRUE(t.runtime().load_scene(0)) << t.log_text();
    t.frames(1);
    const FrameNeed splash = t.runtime().next_need();
    ASSERT_TRUE(splash.at_us) << "the splash waits for its time";
    EXPECT_FALSE(splash.every_frame);
    EXPECT_GT(*splash.at_us, t.runtime().now_us());

    t.run(30);
    ASSERT_EQ(t.runtime().scene_index(), 2);
    EXPECT_TRUE(t.host().ads().banner_displayed());
    const FrameNeed rest = t.runtime().next_need();
    EXPECT_TRUE(rest.idle()) << "due at " << rest.at_us.value_or(-1) << " us, every frame " << rest.every_frame
                             << ", now " << t.runtime().now_us() << " us";

    // A back key pressed between frames is due in the very next one.
    t.host().press_back();
    EXPECT_EQ(t.runtime().next_need(), FrameNeed::at(t.runtime().now_us()));
}

TEST(RuntimeNeed, AFetchInFlightIsLookedForEveryFrameUntilDelivered)
{
    AppStatics statics;
    TestHost t;
    t.put_asset("note.txt", "a note");
    ASSERT_TRUE(t.runtime().next_need().idle());
    auto fetch = t.host().fetch().create_get(t.asset_dir() + "/note.txt");
    fetch->start();
    EXPECT_TRUE(t.runtime().next_need().every_frame);
    ASSERT_TRUE(t.host().fetch().wait_idle());
    t.frames(1);
    EXPECT_TRUE(fetch->is_done());
    EXPECT_TRUE(t.runtime().next_need().idle());
}

} // namespace
