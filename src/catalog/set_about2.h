// SetAbout2: the selected add-on's second description paragraph, filled once
// when the component first runs; later picks do not reach it.
#pragma once

#include "catalog/about_paragraph.h"

namespace Tarnowick::Ads {

class SetAbout2 : public AboutParagraph {
public:
    static platform::TypeInfo type_info();

protected:
    void on_first_run() override;
};

} // namespace Tarnowick::Ads
