/*
 * Hides all six images and then shows the two that belong to SelectMod::MOD, so a pick has to be
 * made before on_show runs to be seen.
 */
#include "catalog/select1024.h"

#include "catalog/select_mod.h"

namespace Tarnowick::Ads {

void Select1024::on_show()
{
    // Without this the pair of an earlier pick would stay visible beside the new one.
    for (auto* image : {&a1024, &b1024, &c1024, &a1_1024, &b1_1024, &c1_1024})
        (*image)->node().set_shown(false);

    switch (SelectMod::MOD) {
    case 1:
        a1024->node().set_shown(true);
        a1_1024->node().set_shown(true);
        break;
    case 2:
        b1024->node().set_shown(true);
        b1_1024->node().set_shown(true);
        break;
    case 3:
        c1024->node().set_shown(true);
        c1_1024->node().set_shown(true);
        break;
    // MOD 0 and 4 end here with all six hidden.
    default: break;
    }
}

platform::TypeInfo Select1024::type_info()
{
    return platform::TypeBuilder<Select1024>("Tarnowick::Ads::Select1024")
        .field("a1024", &Select1024::a1024)
        .field("b1024", &Select1024::b1024)
        .field("c1024", &Select1024::c1024)
        .field("a1_1024", &Select1024::a1_1024)
        .field("b1_1024", &Select1024::b1_1024)
        .field("c1_1024", &Select1024::c1_1024)
        .build();
}

} // namespace Tarnowick::Ads
