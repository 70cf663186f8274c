// StarMarks: what both forms of the rating prompt (Stars, starsactive) hold
// and do: the five star buttons, their marks, the close and store buttons,
// and showing a rating's marks and the action button it offers.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/ui.h"

#include <string>
#include <utility>

class StarMarks : public platform::Component {
protected:
    enum class OtherMarks { kept, hidden };

    // Shows the marks of stars one to `stars` (and hides the rest when asked),
    // then offers the close button for one to three stars, the store button
    // for four or five.
    void show_rating(int stars, OtherMarks others);

    // The prompt's fields under the names the scenes give them.
    template <class C>
    static platform::TypeBuilder<C> with_fields(std::string name)
    {
        using Button = platform::Ref<platform::UiButton>;
        platform::TypeBuilder<C> type(std::move(name));
        const std::pair<const char*, Button StarMarks::*> fields[] = {
            {"button1", &StarMarks::button1},   {"button2", &StarMarks::button2},   {"button3", &StarMarks::button3},
            {"button4", &StarMarks::button4},   {"button5", &StarMarks::button5},   {"button11", &StarMarks::button11},
            {"button22", &StarMarks::button22}, {"button33", &StarMarks::button33}, {"button44", &StarMarks::button44},
            {"button55", &StarMarks::button55}, {"close", &StarMarks::close},       {"market", &StarMarks::market},
        };
        for (const auto& [field_name, member] : fields)
            type.template field<Button>(field_name, member);
        return type;
    }

    // The five star buttons themselves; nothing here reads them.
    platform::Ref<platform::UiButton> button1, button2, button3, button4, button5;
    // The marks of stars one to five.
    platform::Ref<platform::UiButton> button11, button22, button33, button44, button55;
    platform::Ref<platform::UiButton> close;
    platform::Ref<platform::UiButton> market;
};
