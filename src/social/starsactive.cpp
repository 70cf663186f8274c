#include "social/starsactive.h"

void starsactive::rate(int stars)
{
    const platform::Ref<platform::UiButton>* marks[] = {&button11, &button22, &button33, &button44, &button55};
    for (int i = 0; i < 5; ++i)
        (*marks[i])->node().set_shown(i < stars);
    if (stars <= 3) {
        market->node().set_shown(false);
        close->node().set_shown(true);
    } else {
        close->node().set_shown(false);
        market->node().set_shown(true);
    }
}

void starsactive::Close11() { rate(1); }
void starsactive::Close22() { rate(2); }
void starsactive::Close33() { rate(3); }
void starsactive::Market11() { rate(4); }
void starsactive::Market22() { rate(5); }

platform::TypeInfo starsactive::type_info()
{
    return platform::TypeBuilder<starsactive>("starsactive")
        .field("button1", &starsactive::button1)
        .field("button2", &starsactive::button2)
        .field("button3", &starsactive::button3)
        .field("button4", &starsactive::button4)
        .field("button5", &starsactive::button5)
        .field("button11", &starsactive::button11)
        .field("button22", &starsactive::button22)
        .field("button33", &starsactive::button33)
        .field("button44", &starsactive::button44)
        .field("button55", &starsactive::button55)
        .field("close", &starsactive::close)
        .field("market", &starsactive::market)
        .operation("Close11", &starsactive::Close11)
        .operation("Close22", &starsactive::Close22)
        .operation("Close33", &starsactive::Close33)
        .operation("Market11", &starsactive::Market11)
        .operation("Market22", &starsactive::Market22)
        .build();
}
