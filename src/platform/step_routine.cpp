#include "platform/step_routine.h"

#include <cmath>

namespace platform {

detail::WaitAwaiter wait_seconds(double seconds)
{
    detail::WaitAwaiter a;
    a.wait.kind = Wait::Kind::seconds;
    // Whole microseconds, so that a run of waits adds up without drift.
    a.wait.micros = seconds > 0 ? std::llround(seconds * 1'000'000.0) : 0;
    return a;
}

} // namespace platform
