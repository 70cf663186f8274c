// starsactive: the rating prompt's star buttons in their exact form: each
// handler shows the marks up to its rating and hides the rest, then offers
// the close button for one to three stars, the store button for four or five.
#pragma once

#include "social/star_marks.h"

class starsactive : public StarMarks {
public:
    void Close11();
    void Close22();
    void Close33();
    void Market11();
    void Market22();

    static platform::TypeInfo type_info();

private:
    void rate(int stars);
};
