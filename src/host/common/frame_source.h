// Something outside the main thread's control whose results the frame loop
// delivers at a frame boundary (completed fetches, ad network events).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

namespace host {

// When a frame is next needed by someone: at a time on the runtime clock,
// in every frame (a wait tested once a frame, or a source that cannot
// tell), or not at all until input comes. A loop on real time sleeps until
// then; one on virtual time runs its frames anyway.
struct FrameNeed {
    // The earliest due time; none: nothing is timed.
    std::optional<std::int64_t> at_us;
    bool every_frame = false;

    static FrameNeed none() { return {}; }
    static FrameNeed at(std::int64_t us) { return {us, false}; }
    static FrameNeed each_frame() { return {std::nullopt, true}; }

    bool idle() const { return !at_us && !every_frame; }
    // The needs of both.
    FrameNeed& operator|=(const FrameNeed& other)
    {
        if (other.at_us)
            at_us = at_us ? std::min(*at_us, *other.at_us) : *other.at_us;
        every_frame = every_frame || other.every_frame;
        return *this;
    }
    friend bool operator==(const FrameNeed&, const FrameNeed&) = default;
};

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Called once per frame, after input and before the frame moments.
    virtual void deliver(std::int64_t now_us) = 0;
    // When deliver() next has something to hand over. A source that cannot
    // tell is asked every frame.
    virtual FrameNeed next_need() const { return FrameNeed::each_frame(); }
};

} // namespace host
