/*
 * Hides the prompt and backdrop without destroying them, so showing their nodes again brings them
 * back. The store address is built anew on each `Open`.
 */
#include "social/close_rat.h"

#include "platform/services.h"
#include "social/store_page.h"

void CloseRat::CloseRate()
{
    rat->node().set_shown(false);
    grey->node().set_shown(false);
}

void CloseRat::Open() { platform::services().open_url(social::store_page_address()); }

platform::TypeInfo CloseRat::type_info()
{
    return platform::TypeBuilder<CloseRat>("CloseRat")
        .field("rat", &CloseRat::rat)
        .field("grey", &CloseRat::grey)
        .operation("CloseRate", &CloseRat::CloseRate)
        .operation("Open", &CloseRat::Open)
        .build();
}
