// load_notad: whole-scene actions for buttons, without an advert in between:
// open a scene by index, or quit the app.
#pragma once

#include "platform/component.h"
#include "platform/registry.h"

class load_notad : public platform::Component {
public:
    // Replaces the current scene with the scene of this index (at the end of
    // the frame; an unknown index leaves the current scene in place).
    void LoadScene(int level);
    void Exit();

    static platform::TypeInfo type_info();
};
