// LoadFileMCScene: the install button of an add-on screen. Its first press
// runs the progress bar and then shows the install word; once a run has
// completed, a press loads the add-on's scene instead. Each screen's button
// (LoadFileMC_2, LoadFileMC_3) derives from it with its own completed flag.
#pragma once

#include "install/install_progress.h"
#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/step_routine.h"
#include "platform/ui.h"

// Self names its type (`type_name`) and holds the flag `A`, set when a run
// of Self completes and kept for the life of the process.
template <class Self, int SceneIndex>
class LoadFileMCScene : public platform::Component {
public:
    platform::Ref<platform::UiImage> loadingImage;
    platform::Ref<platform::UiLabel> loadingText;
    platform::Ref<platform::UiLabel> btnText;

    // Scene loaded by a press after a completed run.
    static constexpr int scene_index = SceneIndex;

    void LoadingFile()
    {
        if (Self::A) {
            platform::services().load_scene(scene_index);
            return;
        }
        start(load());
    }

    static platform::TypeInfo type_info()
    {
        using Image = platform::Ref<platform::UiImage>;
        using Label = platform::Ref<platform::UiLabel>;
        return platform::TypeBuilder<Self>(Self::type_name)
            .template field<Image>("loadingImage", &LoadFileMCScene::loadingImage)
            .template field<Label>("loadingText", &LoadFileMCScene::loadingText)
            .template field<Label>("btnText", &LoadFileMCScene::btnText)
            .operation("LoadingFile", &LoadFileMCScene::LoadingFile)
            .build();
    }

private:
    platform::StepRoutine load()
    {
        // The run belongs to this component and ends before it goes.
        return install_progress_run(loadingImage, loadingText, PercentLabel::shown, [this] {
            btnText->set_text(install_word(current_display_language()));
            Self::A = true;
        });
    }
};
