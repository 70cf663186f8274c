/*
 * Each handler passes a fixed rating to the shared base, after a first run that clears the prompt.
 */
#include "social/stars.h"

void Stars::on_first_run()
{
    close->node().set_shown(false);
    market->node().set_shown(false);
    for (auto* mark : {&button11, &button22, &button33, &button44, &button55})
        (*mark)->node().set_shown(false);
}

// Marks add up: rating 4 and then 2 leaves four marks, but the action button switches from store
// to close.
void Stars::rate(int stars) { show_rating(stars, OtherMarks::kept); }

void Stars::Close1() { rate(1); }
void Stars::Close2() { rate(2); }
void Stars::Close3() { rate(3); }
void Stars::Market1() { rate(4); }
void Stars::Market2() { rate(5); }

platform::TypeInfo Stars::type_info()
{
    return with_fields<Stars>("Stars")
        .operation("Close1", &Stars::Close1)
        .operation("Close2", &Stars::Close2)
        .operation("Close3", &Stars::Close3)
        .operation("Market1", &Stars::Market1)
        .operation("Market2", &Stars::Market2)
        .build();
}
