// backAndroid1: maps the device's back key to a plain screen switch (no
// advert): while its node is shown, a press hides the ten listed screens and
// shows the screen to return to. Buttons may call NotAd for the same switch.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/ui.h"

// The back key went down in this frame, on a platform that has one: the
// phone, and the editor on Windows standing in for it.
bool back_key_pressed();

class backAndroid1 : public platform::Component {
public:
    // The screen shown when the back key is pressed.
    platform::Ref<platform::UiNode> NumberScene;
    // The screens hidden first.
    platform::Ref<platform::UiNode> s1, s2, s3, s4, s5, s6, s7, s8, s9, s10;

    // Hides s1 ... s10 in that order, then shows scene.
    void NotAd(const platform::Ref<platform::UiNode>& scene);

    static platform::TypeInfo type_info();

protected:
    void on_frame() override;
};
