// ScrollImage: drags a picture and the element that belongs to it up and
// down by fixed steps, one step per drag event whatever its size, the
// element faster than the picture, the picture held between two limits.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/ui.h"

class ScrollImage : public platform::Component {
public:
    // Its y decides the limits.
    platform::Ref<platform::UiRawImage> image;
    // Moves with the picture; it has no limits of its own.
    platform::Ref<platform::UiImage> text;

    // The picture moves up only while its y is below this...
    static constexpr float upper_limit = 300.0f;
    // ...and down only while its y is above this. Tested before the step, so
    // the picture may overshoot a limit by less than one step.
    static constexpr float lower_limit = -250.0f;
    static constexpr float image_step = 7.0f;
    static constexpr float text_step = 20.0f;

    static platform::TypeInfo type_info();

    bool accepts_drag() const override { return true; }
    void on_drag_begin() override {}
    // Only the sign of dy counts; no vertical movement counts as downward.
    void on_drag(float dx, float dy) override;
};
