#include "platform/step_routine.h"

#include <cmath>

namespace platform {

detail::WaitAwaiter wait_seconds(double seconds)
{
    // Whole microseconds, so that a run of waits adds up without drift.
    return {SecondsWait{seconds > 0 ? std::llround(seconds * 1'000'000.0) : 0}};
}

} // namespace platform
