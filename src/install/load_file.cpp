/*
 * Gives the install button two stages that hang on the static flag A: while it is false a press
 * starts a progress run, and the end of that run sets it, so later presses load the scene.
 */
#include "install/load_file.h"

#include "install/install_progress.h"
#include "platform/services.h"

bool LoadFile::A = false;

void LoadFile::LoadingFile()
{
    if (A) {
        platform::services().load_scene(scene_index);
        return;
    }
    start(load());
}

platform::StepRoutine LoadFile::load()
{
    // The run belongs to this component and ends before it goes.
    return install_progress_run(loadingImage, loadingText, PercentLabel::shown, [this] {
        Rat->node().set_shown(true);
        grey->node().set_shown(true);
        // The language is asked for when the run ends, not at the press, so a change in between
        // still counts.
        btnText->set_text(install_word(current_display_language()));
        A = true;
    });
}

platform::TypeInfo LoadFile::type_info()
{
    return platform::TypeBuilder<LoadFile>("LoadFile")
        .field("loadingImage", &LoadFile::loadingImage)
        .field("loadingText", &LoadFile::loadingText)
        .field("btnText", &LoadFile::btnText)
        .field("Rat", &LoadFile::Rat)
        .field("grey", &LoadFile::grey)
        .operation("LoadingFile", &LoadFile::LoadingFile)
        .build();
}
