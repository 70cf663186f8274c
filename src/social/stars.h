// Stars: the rating prompt's star buttons in their additive form: each
// handler shows the marks up to its rating (never hides one) and offers the
// close button for one to three stars, the store button for four or five.
#pragma once

#include "social/star_marks.h"

class Stars : public StarMarks {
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
};
