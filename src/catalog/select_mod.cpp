/*
 * Each pick handler writes its number into a static that other components read later, and the skin
 * handlers also raise a flag in SaveSkin.
 */
#include "catalog/select_mod.h"

#include "skins/save_skin.h"

namespace Tarnowick::Ads {

std::int32_t SelectMod::MOD = 0;
std::int32_t SelectMod::SKIN = 0;

// Replaces whatever MOD held, so an instance that first runs after a pick puts the selection back
// to add-on 1.
void SelectMod::on_first_run() { MOD = 1; }

void SelectMod::mod1() { MOD = 1; }
void SelectMod::mod2() { MOD = 2; }
void SelectMod::mod3() { MOD = 3; }
void SelectMod::mod4() { MOD = 4; }

// Calling skin1 and then skin3 leaves SKIN at 3, with isSkin3 raised and isSkin1 not lowered here.
void SelectMod::skin1()
{
    SKIN = 1;
    SaveSkin::isSkin1 = true;
}

void SelectMod::skin2()
{
    SKIN = 2;
    SaveSkin::isSkin2 = true;
}

void SelectMod::skin3()
{
    SKIN = 3;
    SaveSkin::isSkin3 = true;
}

void SelectMod::skin4()
{
    SKIN = 4;
    SaveSkin::isSkin4 = true;
}

platform::TypeInfo SelectMod::type_info()
{
    return platform::TypeBuilder<SelectMod>("Tarnowick::Ads::SelectMod")
        .operation("mod1", &SelectMod::mod1)
        .operation("mod2", &SelectMod::mod2)
        .operation("mod3", &SelectMod::mod3)
        .operation("mod4", &SelectMod::mod4)
        .operation("skin1", &SelectMod::skin1)
        .operation("skin2", &SelectMod::skin2)
        .operation("skin3", &SelectMod::skin3)
        .operation("skin4", &SelectMod::skin4)
        .build();
}

} // namespace Tarnowick::Ads
