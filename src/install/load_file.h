// LoadFile: the install button of an add-on screen. Its first press
// runs the progress bar, then shows the install word and the rating prompt;
// once a run has completed, a press loads the add-on's scene instead.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/step_routine.h"
#include "platform/ui.h"

class LoadFile : public platform::Component {
public:
    platform::Ref<platform::UiImage> loadingImage;
    platform::Ref<platform::UiLabel> loadingText;
    platform::Ref<platform::UiLabel> btnText;
    platform::Ref<platform::UiImage> Rat;
    platform::Ref<platform::UiImage> grey;

    // Process-wide: install/types.cpp lists every static of this class and
    // starts them over for a new run.
    // Set when a run of this class completes; kept for the life of the process.
    static bool A;
    // Scene loaded by a press after a completed run.
    static constexpr int scene_index = 11;

    void LoadingFile();

    static platform::TypeInfo type_info();

private:
    platform::StepRoutine load();
};
