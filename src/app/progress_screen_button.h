// ProgressScreenButton: the installation progress screen's button. While the
// progress runs a press does nothing; once it has ended, a press is the
// install button's press.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"

namespace Tarnowick::Ads {
class Controller;
}

class ProgressScreenButton : public platform::Component {
public:
    // The screen controller whose install press this button makes.
    platform::Ref<Tarnowick::Ads::Controller> _Controller;

    void Press();

    static platform::TypeInfo type_info();
};
