// AboutParagraph: what both paragraph labels of the detail screen (SetAbout1,
// SetAbout2) hold and do: a label filled with one of the selected add-on's
// description paragraphs. They differ only in when they fill it.
#pragma once

#include "catalog/about_key.h"
#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/ui.h"

#include <string>

namespace Tarnowick::Ads {

class AboutParagraph : public platform::Component {
public:
    platform::Ref<platform::UiLabel> AboutMode;

protected:
    // The paragraph of the add-on picked now, in the display language now.
    void show_paragraph(Paragraph paragraph);

    template <class C>
    static platform::TypeInfo type_info_of(std::string name)
    {
        return platform::TypeBuilder<C>(std::move(name))
            .template field<platform::Ref<platform::UiLabel>>("AboutMode", &AboutParagraph::AboutMode)
            .build();
    }
};

} // namespace Tarnowick::Ads
