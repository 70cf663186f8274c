/*
 * Drives the notices with a clock the test owns, then asks at chosen times what is on show and
 * when it ends.
 */
#include "host/services/notices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

TEST(Notices, TheCopiedLinkNoticeStaysTwoAndAHalfSecondsOfTheAppsClock)
{
    std::int64_t clock_us = 7'000'000;
    host::Notices notices;
    notices.set_time_source([&clock_us] { return clock_us; });
    EXPECT_EQ(notices.shown_at(clock_us), nullptr) << "nothing before a share";

    notices.link_copied();
    clock_us = 60'000'000; // the clock moves on; the notice keeps its start
    struct Case {
        std::int64_t at_us;
        bool shown;
    };
    // The notice starts at 7'000'000 and lasts 2'500'000, so it ends at 9'500'000: one microsecond
    // earlier the text is still there, at the end itself it is gone.
    for (const Case& c :
         {Case{7'000'000, true}, Case{9'499'999, true}, Case{9'500'000, false}, Case{20'000'000, false}}) {
        const auto* shown = notices.shown_at(c.at_us);
        ASSERT_EQ(shown != nullptr, c.shown) << c.at_us;
        if (shown) {
            EXPECT_EQ(*shown, "Link copied to the clipboard");
        }
        EXPECT_EQ(notices.ends_after(c.at_us), c.shown ? std::optional<std::int64_t>(9'500'000) : std::nullopt)
            << c.at_us;
    }
}

} // namespace
