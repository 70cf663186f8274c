// Splash1: the second splash scene's timer. It moves on to scene 2 after 5 s,
// once per process; opening its scene again later does not move on again.
#pragma once

#include "platform/component.h"
#include "platform/registry.h"
#include "platform/step_routine.h"

class Splash1 : public platform::Component {
public:
    // Process-wide: app/types.cpp lists every static of this class and
    // starts them over for a new run.
    // 1 until this splash has moved on once; then 2. Survives scene loads.
    static int SceneNumber1;

    static platform::TypeInfo type_info();

protected:
    void on_first_run() override;

private:
    platform::StepRoutine Splash2();
};
