#include "catalog/set_about1.h"

#include "catalog/about_key.h"
#include "catalog/quorbelinth.h"
#include "catalog/select_mod.h"

namespace Tarnowick::Ads {

void SetAbout1::on_show()
{
    // An add-on without content (MOD 4) leaves the label as it was.
    const auto key = about_paragraph_key(SelectMod::MOD, current_display_language(), Paragraph::First);
    if (!key)
        return;
    AboutMode->set_text(quorbelinth::get(*key));
}

platform::TypeInfo SetAbout1::type_info()
{
    return platform::TypeBuilder<SetAbout1>("Tarnowick::Ads::SetAbout1")
        .field("AboutMode", &SetAbout1::AboutMode)
        .build();
}

} // namespace Tarnowick::Ads
