// SkinScreenBack: on the skin screen, the back key that leaves it also
// disarms the skins picked so far, so that the next save is of the skin the
// user asks for then. Put it before the screen's backAndroid1, which hides
// the screen in the same frame.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"

namespace Tarnowick::Ads {
class Controller;
}

class SkinScreenBack : public platform::Component {
public:
    // Its isSkinFalse disarms them.
    platform::Ref<Tarnowick::Ads::Controller> _Controller;

    static platform::TypeInfo type_info();

protected:
    void on_frame() override;
};
