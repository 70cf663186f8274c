/*
 * Counts a progress value up in a coroutine, waiting between the steps.
 */
#include "install/progress_steps.h"

platform::StepRoutine progress_steps(double step_seconds, std::function<void(float)> each_step,
                                     std::function<void()> at_end)
{
    float value = 0.01f;
    auto first = platform::wait_seconds(step_seconds);
    co_await first;
    for (;;) {
        each_step(value);
        value += 0.01f;
        // Tested after the addition: the step at about 0.9999993 still runs, then the sum near
        // 1.01 ends the loop without another wait.
        if (!(value < 1.0f))
            break;
        auto next = platform::wait_seconds(step_seconds);
        co_await next;
    }
    if (at_end)
        at_end();
}
