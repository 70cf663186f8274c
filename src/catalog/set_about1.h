// SetAbout1: the selected add-on's first description paragraph, refreshed each
// time its object is shown, so a new pick or a new device language shows up on
// the next visit.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace Tarnowick::Ads {

class SetAbout1 : public platform::Component {
public:
    platform::Ref<platform::UiLabel> AboutMode;

    static platform::TypeInfo type_info();

protected:
    void on_show() override;
};

} // namespace Tarnowick::Ads
