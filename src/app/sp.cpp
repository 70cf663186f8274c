#include "app/sp.h"

void sp::on_first_run() { start(SplashStart()); }

platform::StepRoutine sp::SplashStart()
{
    // Kept as a 32-bit float on purpose: the accumulated rounding is what the
    // bar shows (its last value is 0.9999993, never exactly 1).
    float fill = 0.01f;
    auto first = platform::wait_seconds(0.15);
    co_await first;
    for (;;) {
        loadingImage->set_fill(fill);
        fill += 0.01f;
        if (!(fill < 1.0f))
            break;
        auto next = platform::wait_seconds(0.15);
        co_await next;
    }
}

platform::TypeInfo sp::type_info()
{
    return platform::TypeBuilder<sp>("sp").field("loadingImage", &sp::loadingImage).build();
}
