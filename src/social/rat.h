// Rat: opens the rating prompt when its component first runs.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/ui.h"

class Rat : public platform::Component {
public:
    static platform::TypeInfo type_info();

protected:
    void on_first_run() override;

private:
    // The prompt's image.
    platform::Ref<platform::UiImage> rat;
};
