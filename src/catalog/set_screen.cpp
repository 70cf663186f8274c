/*
 * Hides nine screenshots, shows the three that match SelectMod::MOD and logs that number, reading
 * the pick afresh on each showing.
 */
#include "catalog/set_screen.h"

#include "catalog/select_mod.h"
#include "platform/log.h"

#include <string>

namespace Tarnowick::Ads {

void SetScreen::on_show()
{
    // Needed because the cases below only switch images on: after a change from MOD 1 to 2, one,
    // two and three would otherwise stay visible with one1, two1 and three1.
    for (auto* image : {&one, &two, &three, &one1, &two1, &three1, &one2, &two2, &three2})
        (*image)->node().set_shown(false);

    switch (SelectMod::MOD) {
    case 1:
        one->node().set_shown(true);
        two->node().set_shown(true);
        three->node().set_shown(true);
        break;
    case 2:
        one1->node().set_shown(true);
        two1->node().set_shown(true);
        three1->node().set_shown(true);
        break;
    case 3:
        one2->node().set_shown(true);
        two2->node().set_shown(true);
        three2->node().set_shown(true);
        break;
    // MOD 0 and 4 show none of the nine.
    default: break;
    }
    // Placed after the switch, so the number is logged even when no screenshot was shown.
    platform::log_message(std::to_string(SelectMod::MOD));
}

platform::TypeInfo SetScreen::type_info()
{
    return platform::TypeBuilder<SetScreen>("Tarnowick::Ads::SetScreen")
        .field("one", &SetScreen::one)
        .field("one1", &SetScreen::one1)
        .field("one2", &SetScreen::one2)
        .field("one3", &SetScreen::one3)
        .field("two", &SetScreen::two)
        .field("two1", &SetScreen::two1)
        .field("two2", &SetScreen::two2)
        .field("two3", &SetScreen::two3)
        .field("three", &SetScreen::three)
        .field("three1", &SetScreen::three1)
        .field("three2", &SetScreen::three2)
        .field("three3", &SetScreen::three3)
        .build();
}

} // namespace Tarnowick::Ads
