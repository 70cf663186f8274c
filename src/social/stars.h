// Stars: the rating prompt's star buttons in their additive form: each
// handler shows the marks up to its rating (never hides one) and offers the
// close button for one to three stars, the store button for four or five.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/ui.h"

class Stars : public platform::Component {
public:
    void Close1();
    void Close2();
    void Close3();
    void Market1();
    void Market2();

    static platform::TypeInfo type_info();

protected:
    // The prompt starts with no mark and neither action button.
    void on_first_run() override;

private:
    void rate(int stars);

    // The five star buttons themselves; nothing here reads them.
    platform::Ref<platform::UiButton> button1, button2, button3, button4, button5;
    // The marks of stars one to five.
    platform::Ref<platform::UiButton> button11, button22, button33, button44, button55;
    platform::Ref<platform::UiButton> close;
    platform::Ref<platform::UiButton> market;
};
