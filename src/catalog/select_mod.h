// SelectMod: the buttons that pick an add-on or a skin. The pick is held in
// process-wide numbers read by the detail screens, the export and the reward
// dispatch; picking a skin also arms its pending-save flag.
#pragma once

#include "platform/component.h"
#include "platform/registry.h"

#include <cstdint>

namespace Tarnowick::Ads {

class SelectMod : public platform::Component {
public:
    // Process-wide: catalog/types.cpp lists every static of this class and
    // starts them over for a new run.
    // The selected add-on: 0 at process start, 1 once a SelectMod first runs,
    // then 1 to 4 from the pick buttons (4 selects nothing showable).
    static std::int32_t MOD;
    // The selected skin: 0 at process start, then 1 to 4. Never reset.
    static std::int32_t SKIN;

    void mod1();
    void mod2();
    void mod3();
    void mod4();
    // Sets SKIN, then arms SaveSkin::isSkinN; other armed skins stay armed.
    void skin1();
    void skin2();
    void skin3();
    void skin4();

    static platform::TypeInfo type_info();

protected:
    void on_first_run() override;
};

} // namespace Tarnowick::Ads
