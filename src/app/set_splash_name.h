// SetSplashName: writes the publisher's account name from the catalogue on a
// splash label when the label's scene first runs.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/ui.h"

class SetSplashName : public platform::Component {
public:
    // The label that shows the account name.
    platform::Ref<platform::UiLabel> GameName1;

    static platform::TypeInfo type_info();

protected:
    void on_first_run() override;
};
