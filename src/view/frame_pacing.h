// When the window runs its next frame. One runs soon after input; when the
// runtime's next timed wait or delivery falls due; when something only the
// window shows moves on (a countdown second, a notice going); and at a
// modest rate while a wait is tested once a frame (a condition, a fetch),
// since nothing tells when that one is met. Never two within a display
// frame. Otherwise the window sleeps until input comes.
#pragma once

#include "host/host.h" // host::FrameNeed, host::Host

#include <cstdint>
#include <optional>

namespace view {

// The least time between two frames: a display's frame.
inline constexpr std::int64_t display_frame_us = 16'000;
// Between two frames run only to test waits: about thirty a second, soon
// enough for a person, far below a display's rate.
inline constexpr std::int64_t polling_frame_us = 33'000;

struct PacingState {
    // On the runtime clock: now, and when the last frame ran.
    std::int64_t now_us = 0;
    std::int64_t last_frame_us = 0;
    // What the runtime and the window need frames for.
    host::FrameNeed need;
    // Input came since the last frame.
    bool input = false;
};

// What the frames ahead are needed for: the runtime's waits and deliveries,
// and what only the screen shows moving on (a notice going, an ad's
// countdown). The window and the page ask the same.
host::FrameNeed frame_need(host::Host& host);

// How long to sleep before the next frame; none: until input comes.
std::optional<std::int64_t> sleep_before_frame(const PacingState& state);

// When a full-screen ad's countdown, `remaining_us` from its end, next shows
// another second; none once it shows "Closing".
std::optional<std::int64_t> countdown_change_in(std::int64_t remaining_us);

} // namespace view
