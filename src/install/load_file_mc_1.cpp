#include "install/load_file_mc_1.h"

#include "install/install_progress.h"

bool LoadFileMC_1::A = false;

void LoadFileMC_1::LoadingFile()
{
    // This button has no scene of its own to move on to.
    if (A)
        return;
    start(load());
}

platform::StepRoutine LoadFileMC_1::load()
{
    // The run belongs to this component and ends before it goes.
    return install_progress_run(loadingImage, {}, PercentLabel::none, [this] {
        btnText->set_text("INSTALL");
        A = true;
    });
}

platform::TypeInfo LoadFileMC_1::type_info()
{
    return platform::TypeBuilder<LoadFileMC_1>("LoadFileMC_1")
        .field("loadingImage", &LoadFileMC_1::loadingImage)
        .field("btnText", &LoadFileMC_1::btnText)
        .operation("LoadingFile", &LoadFileMC_1::LoadingFile)
        .build();
}
