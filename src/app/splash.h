// Splash: the first splash scene's timer. It moves on to scene 1 after 5 s,
// once per process; opening its scene again later does not move on again.
#pragma once

#include "platform/component.h"
#include "platform/registry.h"
#include "platform/step_routine.h"

class Splash : public platform::Component {
public:
    // Process-wide: app/types.cpp lists every static of this class and
    // starts them over for a new run.
    // 0 until this splash has moved on once; then 1. Survives scene loads.
    static int SceneNumber;

    static platform::TypeInfo type_info();

protected:
    void on_first_run() override;

private:
    platform::StepRoutine Splash1();
};
