/*
 * Drives an install button that shows progress first and opens a scene later: the end of a run
 * sets A, and a press that finds it set loads the scene.
 */
#include "install/load_file_mc_2.h"

#include "install/install_progress.h"
#include "platform/services.h"

bool LoadFileMC_2::A = false;

void LoadFileMC_2::LoadingFile()
{
    // A is static, so a run completed by one button counts for every instance of this class.
    if (A) {
        platform::services().load_scene(scene_index);
        return;
    }
    start(load());
}

platform::StepRoutine LoadFileMC_2::load()
{
    // The run belongs to this component and ends before it goes.
    return install_progress_run(loadingImage, loadingText, PercentLabel::shown, [this] {
        btnText->set_text(install_word(current_display_language()));
        A = true;
    });
}

platform::TypeInfo LoadFileMC_2::type_info()
{
    return platform::TypeBuilder<LoadFileMC_2>("LoadFileMC_2")
        .field("loadingImage", &LoadFileMC_2::loadingImage)
        .field("loadingText", &LoadFileMC_2::loadingText)
        .field("btnText", &LoadFileMC_2::btnText)
        .operation("LoadingFile", &LoadFileMC_2::LoadingFile)
        .build();
}
