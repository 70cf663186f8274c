// backAndroidScene: the back key on a scene that has no screens of its own
// (a guide, an export or the sample screen): while its node is shown, a press
// loads the scene to return to, as the scene's BACK button does.
#pragma once

#include "platform/component.h"
#include "platform/registry.h"

class backAndroidScene : public platform::Component {
public:
    // The index of the scene loaded when the back key is pressed.
    int NumberScene = 2;

    static platform::TypeInfo type_info();

protected:
    void on_frame() override;
};
