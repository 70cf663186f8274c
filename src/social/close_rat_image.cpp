/*
 * The variant without a backdrop reference: closing touches one node only, so a scene that has a
 * backdrop must hide it by other means.
 */
#include "social/close_rat_image.h"

#include "platform/services.h"
#include "social/store_page.h"

void CloseRatImage::CloseRate() { rat->node().set_shown(false); }

void CloseRatImage::Open() { platform::services().open_url(social::store_page_address()); }

platform::TypeInfo CloseRatImage::type_info()
{
    return platform::TypeBuilder<CloseRatImage>("CloseRatImage")
        .field("rat", &CloseRatImage::rat)
        .operation("CloseRate", &CloseRatImage::CloseRate)
        .operation("Open", &CloseRatImage::Open)
        .build();
}
