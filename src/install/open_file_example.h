// OpenFileExample: a sample screen that runs the export pipeline on a file
// from the web: every press fetches a sample picture, saves it as
// "frogGIF.gif" in private storage and hands it to the content opener, and
// the screen's quad turns green.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/step_routine.h"
#include "platform/ui.h"

#include <string>

class OpenFileExample : public platform::Component {
public:
    platform::Ref<platform::UiQuad> quad;
    // Where the sample comes from: the app's own address (platform app
    // info), fixed when the component is made. It is no scene field, so a
    // scene file can never point the download (and the hand-over) elsewhere.
    std::string downloadURL = platform::services().app().download_url();

    static platform::TypeInfo type_info();

protected:
    void on_frame() override;

private:
    platform::StepRoutine BeginDownloadingContent();
    void LoadContent(const std::string& path);
};
