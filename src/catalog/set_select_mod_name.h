// SetSelectModName: puts the add-ons' English titles on their labels once,
// when it first runs, for each add-on whose catalogue title flag is "1".
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/ui.h"

#include <string_view>

class SetSelectModName : public platform::Component {
public:
    platform::Ref<platform::UiLabel> Name1;
    platform::Ref<platform::UiLabel> Name2;
    platform::Ref<platform::UiLabel> Name3;
    // Kept for a fourth add-on; never written.
    platform::Ref<platform::UiLabel> Name4;

    // Puts title N on NameN when flag N is exactly "1"; anything else ("1 ",
    // a word) leaves that label as the scene made it. The component passes
    // the catalogue's flags.
    void fill_titles(std::string_view flag1, std::string_view flag2, std::string_view flag3);

    static platform::TypeInfo type_info();

protected:
    void on_first_run() override;
};
