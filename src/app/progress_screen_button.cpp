#include "app/progress_screen_button.h"

#include "app/controller.h"

void ProgressScreenButton::Press()
{
    // The progress's end is what clears the gate: until then an install
    // press would send the user back to the gate, throwing away the video
    // they have just watched.
    if (Tarnowick::Ads::Controller::LoadA)
        return;
    _Controller->LoadingFile();
}

platform::TypeInfo ProgressScreenButton::type_info()
{
    return platform::TypeBuilder<ProgressScreenButton>("ProgressScreenButton")
        .field("_Controller", &ProgressScreenButton::_Controller)
        .operation("Press", &ProgressScreenButton::Press)
        .build();
}
