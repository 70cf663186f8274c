/*
 * Works out when the next frame is due: frame_need merges the host's reasons for one, and
 * sleep_before_frame weighs them with input and the last frame's time.
 */
#include "view/frame_pacing.h"

#include <algorithm>

namespace view {

host::FrameNeed frame_need(host::Host& host)
{
    auto& runtime = host.runtime();
    host::FrameNeed need = runtime.next_need();
    if (const auto notice_ends = host.notices().ends_after(runtime.now_us()))
        need |= host::FrameNeed::at(*notice_ends);
    if (host.ads().showing() != host::ShowingAd::none)
        if (const auto change = countdown_change_in(host.ads().remaining_us()))
            need |= host::FrameNeed::at(runtime.now_us() + *change);
    return need;
}

std::optional<std::int64_t> sleep_before_frame(const PacingState& state)
{
    host::FrameNeed need = state.need;
    if (state.input)
        need |= host::FrameNeed::at(state.now_us);
    if (need.every_frame)
        need |= host::FrameNeed::at(state.last_frame_us + polling_frame_us);
    if (!need.at_us)
        return std::nullopt;
    // The floor comes last so that it binds input too: input alone, 5 ms after a frame, still
    // sleeps 11 ms.
    const std::int64_t at = std::max(*need.at_us, state.last_frame_us + display_frame_us);
    return std::max<std::int64_t>(0, at - state.now_us);
}

// At 2'000'001 the change from 3 to 2 is 1 away; at exactly 2'000'000 the next is 1'000'000 away.
std::optional<std::int64_t> countdown_change_in(std::int64_t remaining_us)
{
    if (remaining_us <= 0)
        return std::nullopt;
    // The shown second drops as the remaining time falls to a whole second
    // below it; the last one ends in "Closing".
    return (remaining_us - 1) % 1'000'000 + 1;
}

} // namespace view
