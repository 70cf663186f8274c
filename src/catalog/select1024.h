// Select1024: the pair of large images of the selected add-on on the detail
// screen, rebuilt each time its object is shown.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace Tarnowick::Ads {

class Select1024 : public platform::Component {
public:
    // Letter: the add-on (a = 1, b = 2, c = 3); each has two images.
    platform::Ref<platform::UiImage> a1024;
    platform::Ref<platform::UiImage> b1024;
    platform::Ref<platform::UiImage> c1024;
    platform::Ref<platform::UiImage> a1_1024;
    platform::Ref<platform::UiImage> b1_1024;
    platform::Ref<platform::UiImage> c1_1024;

    static platform::TypeInfo type_info();

protected:
    void on_show() override;
};

} // namespace Tarnowick::Ads
