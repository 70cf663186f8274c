#include "catalog/set_about2.h"

#include "catalog/about_key.h"
#include "catalog/quorbelinth.h"
#include "catalog/select_mod.h"

namespace Tarnowick::Ads {

void SetAbout2::on_first_run()
{
    // An add-on without content (MOD 4) leaves the label as it was.
    const auto key = about_paragraph_key(SelectMod::MOD, current_display_language(), Paragraph::Second);
    if (!key)
        return;
    AboutMode->set_text(quorbelinth::get(*key));
}

platform::TypeInfo SetAbout2::type_info()
{
    return platform::TypeBuilder<SetAbout2>("Tarnowick::Ads::SetAbout2")
        .field("AboutMode", &SetAbout2::AboutMode)
        .build();
}

} // namespace Tarnowick::Ads
