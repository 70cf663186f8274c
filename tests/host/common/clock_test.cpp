#include "host/common/clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

TEST(FrameStep, ParsesFractionsAndDecimalSecondsAndRefusesTheRest)
{
    struct Case {
        const char* text;
        std::optional<host::FrameStep> step;
    };
    const Case cases[] = {
        {"1/60", host::FrameStep{1, 60}},
        {"2/120", host::FrameStep{1, 60}},
        {"0.02", host::FrameStep{1, 50}},
        {"0.016", host::FrameStep{2, 125}},
        {"10", host::FrameStep{10, 1}},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"-0.02", std::nullopt},
        {"-1/60", std::nullopt},
        {"1/0", std::nullopt},
        {"1/60x", std::nullopt},
        {"0.02s", std::nullopt},
        {"fast", std::nullopt},
        {"10.5", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1e-400", std::nullopt},
        // Less than a microsecond a frame.
        {"0.0000001", std::nullopt},
        // Fractions have the decimal form's range, 1 us to 10 s, and no
        // finer denominator than a decimal step in microseconds has.
        {"1/1000000", host::FrameStep{1, 1'000'000}},
        {"20/2", host::FrameStep{10, 1}},
        {"1001/60000", host::FrameStep{1001, 60000}},
        {"2000/2000000000", host::FrameStep{1, 1'000'000}},
        {"1/1000001", std::nullopt},
        {"1/1000000000", std::nullopt},
        {"10000000000000/1", std::nullopt},
        {"10000001/1000000", std::nullopt},
        {"7/2000001", std::nullopt},
        {"9223372036854775807/1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto step = host::FrameStep::parse(c.text);
        ASSERT_EQ(step.has_value(), c.step.has_value());
        if (step) {
            EXPECT_EQ(step->numerator, c.step->numerator);
            EXPECT_EQ(step->denominator, c.step->denominator);
        }
    }
}

// The largest step runs for a million frames (116 days of app time) without
// its arithmetic leaving 64 bits, frame by frame as a run takes them.
TEST(Clock, VirtualTimeStaysExactAtTheLargestStepForAMillionFrames)
{
    auto step = host::FrameStep::parse("9999999/1000000");
    ASSERT_TRUE(step);
    auto clock = host::Clock::virtual_time(*step);
    constexpr std::int64_t frames = 1'000'000;
    for (std::int64_t i = 0; i < frames; ++i)
        clock.advance();
    EXPECT_EQ(clock.now_us(), frames * 9'999'999);
}

} // namespace
