/*
 * Runs the shared progress_steps routine at 0.15 s a step, using each reported value as the bar's
 * fill.
 */
#include "app/sp.h"

#include "install/progress_steps.h"

void sp::on_first_run() { start(SplashStart()); }

platform::StepRoutine sp::SplashStart()
{
    return progress_steps(0.15, [this](float value) { loadingImage->set_fill(value); });
}

platform::TypeInfo sp::type_info()
{
    return platform::TypeBuilder<sp>("sp").field("loadingImage", &sp::loadingImage).build();
}
