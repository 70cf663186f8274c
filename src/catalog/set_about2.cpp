/*
 * Fills the label through the shared show_paragraph on first run, passing Paragraph::Second.
 */
#include "catalog/set_about2.h"

namespace Tarnowick::Ads {

void SetAbout2::on_first_run() { show_paragraph(Paragraph::Second); }

platform::TypeInfo SetAbout2::type_info() { return type_info_of<SetAbout2>("Tarnowick::Ads::SetAbout2"); }

} // namespace Tarnowick::Ads
