// SetAbout2: the selected add-on's second description paragraph, filled once
// when the component first runs; later picks do not reach it.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace Tarnowick::Ads {

class SetAbout2 : public platform::Component {
public:
    platform::Ref<platform::UiLabel> AboutMode;

    static platform::TypeInfo type_info();

protected:
    void on_first_run() override;
};

} // namespace Tarnowick::Ads
