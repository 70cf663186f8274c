/*
 * Fills the label through the shared show_paragraph on every showing, passing Paragraph::First.
 */
#include "catalog/set_about1.h"

namespace Tarnowick::Ads {

void SetAbout1::on_show() { show_paragraph(Paragraph::First); }

platform::TypeInfo SetAbout1::type_info() { return type_info_of<SetAbout1>("Tarnowick::Ads::SetAbout1"); }

} // namespace Tarnowick::Ads
