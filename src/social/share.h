// Share: sends the app's store link to another app through the phone's share
// sheet. Each press builds a fresh send intent and chooser; nothing is kept.
#pragma once

#include "platform/component.h"
#include "platform/registry.h"

class Share : public platform::Component {
public:
    void OnShareClicked();

    static platform::TypeInfo type_info();
};
