/*
 * Gathers the front's functions and build stamp in one constant table, handed out by address.
 */
#include "front/front_entry.h"

namespace {

constexpr front::FrontEntry entry{
    ADDON_FRONT_STAMP, front::display_available, front::run_window, front::take_screenshot, front::screenshots_written,
};

} // namespace

extern "C" const front::FrontEntry* addon_front_entry() { return &entry; }
