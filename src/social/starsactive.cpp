/*
 * Passes fixed ratings to the shared base, with no first-run step of its own.
 */
#include "social/starsactive.h"

// The marks match the latest rating exactly: 4 and then 2 hides marks three and four again.
void starsactive::rate(int stars) { show_rating(stars, OtherMarks::hidden); }

void starsactive::Close11() { rate(1); }
void starsactive::Close22() { rate(2); }
void starsactive::Close33() { rate(3); }
void starsactive::Market11() { rate(4); }
void starsactive::Market22() { rate(5); }

platform::TypeInfo starsactive::type_info()
{
    return with_fields<starsactive>("starsactive")
        .operation("Close11", &starsactive::Close11)
        .operation("Close22", &starsactive::Close22)
        .operation("Close33", &starsactive::Close33)
        .operation("Market11", &starsactive::Market11)
        .operation("Market22", &starsactive::Market22)
        .build();
}
