// Splash: the first splash scene's timer. It moves on to scene 1 after 5 s,
// once per process; opening its scene again later does not move on again.
#pragma once

#include "platform/component.h"
#include "platform/registry.h"
#include "platform/step_routine.h"

class Splash : public platform::Component {
public:
    // Process-wide: tests keep every static of this class through AppStatics
    // (tests/support/app_statics.h), which lists them all.
    // 0 until this splash has moved on once; then 1. Survives scene loads.
    static int SceneNumber;

    static platform::TypeInfo type_info();

protected:
    void on_first_run() override;

private:
    platform::StepRoutine Splash1();
};
