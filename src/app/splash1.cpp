/*
 * Waits 5 s, then loads scene 2. SceneNumber1 leaves 1 just before the load, so a later first run
 * starts no timer.
 */
#include "app/splash1.h"

#include "platform/services.h"

int Splash1::SceneNumber1 = 1;

void Splash1::on_first_run()
{
    if (SceneNumber1 == 1)
        start(Splash2());
}

platform::StepRoutine Splash1::Splash2()
{
    auto w = platform::wait_seconds(5.0);
    co_await w;
    SceneNumber1 = 2;
    platform::services().load_scene(2);
}

platform::TypeInfo Splash1::type_info() { return platform::TypeBuilder<Splash1>("Splash1").build(); }
