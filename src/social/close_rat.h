// CloseRat: closes the rating prompt together with its grey backdrop, or
// opens the app's store page (which leaves the prompt open).
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/ui.h"

class CloseRat : public platform::Component {
public:
    // The prompt's image and the grey backdrop behind it.
    platform::Ref<platform::UiImage> rat;
    platform::Ref<platform::UiImage> grey;

    // Hides the prompt, then the backdrop.
    void CloseRate();
    void Open();

    static platform::TypeInfo type_info();
};
