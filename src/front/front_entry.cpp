#include "front/front_entry.h"

#include "front/large_pictures.h"

namespace {

constexpr front::FrontEntry entry{
    ADDON_FRONT_STAMP, front::display_available, front::run_window, front::take_screenshot, front::screenshots_written,
};

} // namespace

extern "C" const front::FrontEntry* addon_front_entry()
{
    // The program asks for the entry once, before the module draws anything.
    static const bool large_pages = front::use_large_pages_for_pictures();
    (void)large_pages;
    return &entry;
}
