#include "social/stars.h"

namespace {

void set_shown(const platform::Ref<platform::UiButton>& button, bool shown) { button->node().set_shown(shown); }

} // namespace

void Stars::on_first_run()
{
    set_shown(close, false);
    set_shown(market, false);
    for (auto* mark : {&button11, &button22, &button33, &button44, &button55})
        set_shown(*mark, false);
}

void Stars::rate(int stars)
{
    const platform::Ref<platform::UiButton>* marks[] = {&button11, &button22, &button33, &button44, &button55};
    for (int i = 0; i < stars; ++i)
        set_shown(*marks[i], true);
    if (stars <= 3) {
        set_shown(market, false);
        set_shown(close, true);
    } else {
        set_shown(close, false);
        set_shown(market, true);
    }
}

void Stars::Close1() { rate(1); }
void Stars::Close2() { rate(2); }
void Stars::Close3() { rate(3); }
void Stars::Market1() { rate(4); }
void Stars::Market2() { rate(5); }

platform::TypeInfo Stars::type_info()
{
    return platform::TypeBuilder<Stars>("Stars")
        .field("button1", &Stars::button1)
        .field("button2", &Stars::button2)
        .field("button3", &Stars::button3)
        .field("button4", &Stars::button4)
        .field("button5", &Stars::button5)
        .field("button11", &Stars::button11)
        .field("button22", &Stars::button22)
        .field("button33", &Stars::button33)
        .field("button44", &Stars::button44)
        .field("button55", &Stars::button55)
        .field("close", &Stars::close)
        .field("market", &Stars::market)
        .operation("Close1", &Stars::Close1)
        .operation("Close2", &Stars::Close2)
        .operation("Close3", &Stars::Close3)
        .operation("Market1", &Stars::Market1)
        .operation("Market2", &Stars::Market2)
        .build();
}
