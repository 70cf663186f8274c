// SetSkinImage: the picture of the selected skin on the skin screen, rebuilt
// each time its object is shown.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace Tarnowick::Ads {

class SetSkinImage : public platform::Component {
public:
    // Skins 1, 2, 3 and 4.
    platform::Ref<platform::UiImage> one;
    platform::Ref<platform::UiImage> one1;
    platform::Ref<platform::UiImage> one2;
    platform::Ref<platform::UiImage> one3;

    static platform::TypeInfo type_info();

protected:
    // Shows the picture SKIN selects; logs MOD (the add-on, not the skin).
    void on_show() override;
};

} // namespace Tarnowick::Ads
