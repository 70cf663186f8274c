/*
 * Sets marks and action buttons together, so exactly one action button is left shown.
 */
#include "social/star_marks.h"

void StarMarks::show_rating(int stars, OtherMarks others)
{
    // Index i is star i + 1: a rating of 3 shows indices 0 to 2.
    const platform::Ref<platform::UiButton>* marks[] = {&button11, &button22, &button33, &button44, &button55};
    for (int i = 0; i < 5; ++i) {
        if (i < stars)
            (*marks[i])->node().set_shown(true);
        else if (others == OtherMarks::hidden)
            (*marks[i])->node().set_shown(false);
    }
    if (stars <= 3) {
        market->node().set_shown(false);
        close->node().set_shown(true);
    } else {
        close->node().set_shown(false);
        market->node().set_shown(true);
    }
}
