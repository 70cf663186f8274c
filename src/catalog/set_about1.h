// SetAbout1: the selected add-on's first description paragraph, refreshed each
// time its object is shown, so a new pick or a new device language shows up on
// the next visit.
#pragma once

#include "catalog/about_paragraph.h"

namespace Tarnowick::Ads {

class SetAbout1 : public AboutParagraph {
public:
    static platform::TypeInfo type_info();

protected:
    void on_show() override;
};

} // namespace Tarnowick::Ads
