/*
 * Turns each drag event into one fixed move of both elements, with the picture's y alone deciding
 * whether they move.
 */
#include "catalog/scroll_image.h"

namespace {

void move_y(platform::UiNode& node, float by)
{
    auto position = node.local_position();
    position.y += by;
    node.set_local_position(position);
}

} // namespace

void ScrollImage::on_drag(float dx, float dy)
{
    (void)dx;
    // Read before the step: at 299 a positive dy still moves the picture to 306, and the next one
    // does nothing.
    const float y = image->node().local_position().y;
    if (dy > 0) {
        if (y < upper_limit) {
            move_y(image->node(), image_step);
            move_y(text->node(), text_step);
        }
    } else if (y > lower_limit) {
        move_y(image->node(), -image_step);
        move_y(text->node(), -text_step);
    }
}

platform::TypeInfo ScrollImage::type_info()
{
    return platform::TypeBuilder<ScrollImage>("ScrollImage")
        .field("image", &ScrollImage::image)
        .field("text", &ScrollImage::text)
        .build();
}
