// sp: the splash scene's progress bar, filled in 100 timed steps over 15 s so
// that it keeps pace with the main scene's start-up.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/step_routine.h"
#include "platform/ui.h"

class sp : public platform::Component {
public:
    // The bar that SplashStart fills.
    platform::Ref<platform::UiImage> loadingImage;

    static platform::TypeInfo type_info();

protected:
    void on_first_run() override;

private:
    platform::StepRoutine SplashStart();
};
