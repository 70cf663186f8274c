#include "host/common/clock.h"

#include <gtest/gtest.h>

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

} // namespace
