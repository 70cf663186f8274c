// OpenFileExample: a sample screen that runs the export pipeline on a file
// from the web: every press fetches a sample picture, saves it as
// "frogGIF.gif" in private storage and hands it to the content opener, and
// the screen's quad turns green.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/step_routine.h"
#include "platform/ui.h"

#include <string>

class OpenFileExample : public platform::Component {
public:
    // The address every new component takes: the program sets it from its
    // settings before a scene loads. Scenes cannot name one, so a scene file
    // can never point the download (and the hand-over) somewhere else.
    static const std::string& default_download_url();
    static void set_default_download_url(std::string url);
    static constexpr const char* builtin_download_url = "https://downloads.tarnowick.example/samples/frogGIF.gif";

    platform::Ref<platform::UiQuad> quad;
    // Where the sample comes from: fixed when the component is made.
    std::string downloadURL = default_download_url();

    static platform::TypeInfo type_info();

protected:
    void on_frame() override;

private:
    static std::string s_default_download_url;

    platform::StepRoutine BeginDownloadingContent();
    void LoadContent(std::string path);
};
