// The 1 % progress run behind every loading bar of the app: a wait, then 100
// steps a wait apart, then the caller's end.
#pragma once

#include "platform/step_routine.h"

#include <functional>

// Waits `step_seconds`, then calls `each_step` with 0.01, 0.02, ... 0.9999993
// (counted in 32-bit floating point on purpose: the accumulated rounding is
// what the bars and percentages show, so the last value is never exactly 1),
// `step_seconds` apart, then `at_end` with no further wait.
platform::StepRoutine progress_steps(double step_seconds, std::function<void(float)> each_step,
                                     std::function<void()> at_end = {});
