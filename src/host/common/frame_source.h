// Something outside the main thread's control whose results the frame loop
// delivers at a frame boundary (completed fetches, ad network events).
#pragma once

#include <cstdint>

namespace host {

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Called once per frame, after input and before the frame moments.
    virtual void deliver(std::int64_t now_us) = 0;
};

} // namespace host
