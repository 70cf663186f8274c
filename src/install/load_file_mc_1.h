// LoadFileMC_1: the plainest install button: its first press runs the
// progress bar alone and then labels the button "INSTALL"; once a run has
// completed, a press does nothing.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/step_routine.h"
#include "platform/ui.h"

class LoadFileMC_1 : public platform::Component {
public:
    platform::Ref<platform::UiImage> loadingImage;
    platform::Ref<platform::UiLabel> btnText;

    // Process-wide: install/types.cpp lists every static of this class and
    // starts them over for a new run.
    // Set when a run of this class completes; kept for the life of the process.
    static bool A;

    void LoadingFile();

    static platform::TypeInfo type_info();

private:
    platform::StepRoutine load();
};
