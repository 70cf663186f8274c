#include "catalog/set_game_name.h"

#include "catalog/quorbelinth.h"
#include "platform/services.h"

namespace {

// A slot the scene never filled (the 18 default slots of `buttons` and
// `Title` when the scene gives no list) is skipped without a word: it names
// nothing to paint, and failing on it would also stop the steps after it.
// A slot that was filled but whose element is gone still fails loudly.
template <class T>
bool never_filled(const platform::Ref<T>& slot)
{
    return !slot.is_set() && slot.path().empty();
}

template <class T>
void paint_step(std::string_view color_text, const platform::RefList<T>& elements)
{
    const auto color = platform::services().parse_html_color(color_text);
    if (!color)
        return;
    for (const auto& element : elements) {
        if (never_filled(element))
            continue;
        element->set_color(*color);
    }
}

} // namespace

void SetGameName::paint(std::string_view button_color, std::string_view title_color)
{
    paint_step(button_color, buttons);
    paint_step(button_color, buttons2);
    paint_step(title_color, Title);
    paint_step(title_color, Title2);
}

void SetGameName::on_first_run() { paint(quorbelinth::get("ButtonColor"), quorbelinth::get("TextTitleColor")); }

platform::TypeInfo SetGameName::type_info()
{
    return platform::TypeBuilder<SetGameName>("SetGameName")
        .field("buttons", &SetGameName::buttons)
        .field("Title", &SetGameName::Title)
        .field("buttons2", &SetGameName::buttons2)
        .field("Title2", &SetGameName::Title2)
        .build();
}
