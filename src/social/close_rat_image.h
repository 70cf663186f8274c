// CloseRatImage: closes the rating prompt's image alone (a backdrop, if any,
// stays), or opens the app's store page (which leaves the prompt open).
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/ui.h"

class CloseRatImage : public platform::Component {
public:
    // The prompt's image.
    platform::Ref<platform::UiImage> rat;

    void CloseRate();
    void Open();

    static platform::TypeInfo type_info();
};
