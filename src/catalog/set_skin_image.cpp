/*
 * Picks one of four pictures by SelectMod::SKIN whenever the component is shown, and gives the
 * registry the four references by name.
 */
#include "catalog/set_skin_image.h"

#include "catalog/select_mod.h"
#include "platform/log.h"

#include <string>

namespace Tarnowick::Ads {

void SetSkinImage::on_show()
{
    // Hiding all four first clears the picture of an earlier showing. With SKIN 3 only one2 ends
    // up shown; a SKIN outside 1 to 4 leaves none.
    for (auto* image : {&one, &one1, &one2, &one3})
        (*image)->node().set_shown(false);

    switch (SelectMod::SKIN) {
    case 1: one->node().set_shown(true); break;
    case 2: one1->node().set_shown(true); break;
    case 3: one2->node().set_shown(true); break;
    case 4: one3->node().set_shown(true); break;
    default: break;
    }
    platform::log_message(std::to_string(SelectMod::MOD));
}

platform::TypeInfo SetSkinImage::type_info()
{
    return platform::TypeBuilder<SetSkinImage>("Tarnowick::Ads::SetSkinImage")
        .field("one", &SetSkinImage::one)
        .field("one1", &SetSkinImage::one1)
        .field("one2", &SetSkinImage::one2)
        .field("one3", &SetSkinImage::one3)
        .build();
}

} // namespace Tarnowick::Ads
