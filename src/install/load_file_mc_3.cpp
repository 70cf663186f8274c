/*
 * Drives an install button whose press either starts a progress run or, once a run has ended and
 * set A, loads the scene.
 */
#include "install/load_file_mc_3.h"

#include "install/install_progress.h"
#include "platform/services.h"

bool LoadFileMC_3::A = false;

void LoadFileMC_3::LoadingFile()
{
    if (A) {
        platform::services().load_scene(scene_index);
        return;
    }
    start(load());
}

platform::StepRoutine LoadFileMC_3::load()
{
    // The run belongs to this component and ends before it goes.
    return install_progress_run(loadingImage, loadingText, PercentLabel::shown, [this] {
        btnText->set_text(install_word(current_display_language()));
        // Set at the end of the run and not at the press: until the bar is full, a press does not
        // load the scene.
        A = true;
    });
}

platform::TypeInfo LoadFileMC_3::type_info()
{
    return platform::TypeBuilder<LoadFileMC_3>("LoadFileMC_3")
        .field("loadingImage", &LoadFileMC_3::loadingImage)
        .field("loadingText", &LoadFileMC_3::loadingText)
        .field("btnText", &LoadFileMC_3::btnText)
        .operation("LoadingFile", &LoadFileMC_3::LoadingFile)
        .build();
}
