// SetGameName: paints a scene's buttons and titles in the catalogue's two
// theme colours once, when it first runs, so recolouring the app means
// changing two catalogue values rather than every scene.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/ui.h"

#include <string_view>

class SetGameName : public platform::Component {
public:
    // Painted with ButtonColor.
    platform::RefList<platform::UiImage> buttons = platform::RefList<platform::UiImage>(18);
    // Painted with TextTitleColor.
    platform::RefList<platform::UiLabel> Title = platform::RefList<platform::UiLabel>(18);
    // Painted with ButtonColor too (not the button text colour).
    platform::RefList<platform::UiLabel> buttons2;
    // Painted with TextTitleColor.
    platform::RefList<platform::UiImage> Title2;

    // The four painting steps with the given colour texts. Each step parses
    // its text itself; a text that does not parse skips only its own step and
    // leaves those elements as the scene coloured them.
    void paint(std::string_view button_color, std::string_view title_color);

    static platform::TypeInfo type_info();

protected:
    void on_first_run() override;
};
