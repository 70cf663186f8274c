/*
 * Waits 5 s, then loads scene 1. SceneNumber becomes 1 just before the load, so a later first run
 * starts no timer.
 */
#include "app/splash.h"

#include "platform/services.h"

int Splash::SceneNumber = 0;

void Splash::on_first_run()
{
    if (SceneNumber == 0)
        start(Splash1());
}

platform::StepRoutine Splash::Splash1()
{
    auto w = platform::wait_seconds(5.0);
    co_await w;
    SceneNumber = 1;
    platform::services().load_scene(1);
}

platform::TypeInfo Splash::type_info() { return platform::TypeBuilder<Splash>("Splash").build(); }
