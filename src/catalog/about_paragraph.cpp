#include "catalog/about_paragraph.h"

#include "catalog/quorbelinth.h"
#include "catalog/select_mod.h"

namespace Tarnowick::Ads {

void AboutParagraph::show_paragraph(Paragraph paragraph)
{
    // An add-on without content (MOD 4) leaves the label as it was.
    const auto key = about_paragraph_key(SelectMod::MOD, current_display_language(), paragraph);
    if (!key)
        return;
    AboutMode->set_text(quorbelinth::get(*key));
}

} // namespace Tarnowick::Ads
