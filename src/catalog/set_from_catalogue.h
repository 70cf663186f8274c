// SetFromCatalogue: puts one catalogue value on scene elements when it first
// runs, as the text of labels or the colour of images, so that a scene names
// the key and never repeats the value (titles keep their blanks this way).
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/ui.h"

#include <string>

class SetFromCatalogue : public platform::Component {
public:
    // The catalogue key; a scene naming a key the catalogue has no text
    // under is refused when it loads.
    std::string key;
    // Labels that show the value as their text.
    platform::RefList<platform::UiLabel> texts;
    // Images painted with the value read as an HTML colour.
    platform::RefList<platform::UiImage> colors;

    static platform::TypeInfo type_info();

protected:
    void on_first_run() override;
};
