// SetScreen: the detail screen's three screenshots of the selected add-on,
// rebuilt each time its object is shown.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace Tarnowick::Ads {

class SetScreen : public platform::Component {
public:
    // Word: which screenshot; digit: which add-on (none = 1, 1 = 2, 2 = 3).
    // The "3" images belong to a fourth add-on and are never touched.
    platform::Ref<platform::UiImage> one;
    platform::Ref<platform::UiImage> one1;
    platform::Ref<platform::UiImage> one2;
    platform::Ref<platform::UiImage> one3;
    platform::Ref<platform::UiImage> two;
    platform::Ref<platform::UiImage> two1;
    platform::Ref<platform::UiImage> two2;
    platform::Ref<platform::UiImage> two3;
    platform::Ref<platform::UiImage> three;
    platform::Ref<platform::UiImage> three1;
    platform::Ref<platform::UiImage> three2;
    platform::Ref<platform::UiImage> three3;

    static platform::TypeInfo type_info();

protected:
    // Hides the nine, shows the selected add-on's three, logs MOD.
    void on_show() override;
};

} // namespace Tarnowick::Ads
