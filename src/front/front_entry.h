// The desktop front as the program reaches it. The window and screenshots
// are built into a module of their own (addon-front.so), which the program
// loads on first use, so that its other verbs start without SDL; the module
// takes the host from the program that loads it.
#pragma once

#include "front/screenshot.h"
#include "front/window.h"

#include <string>

namespace front {

struct FrontEntry {
    // Which build the module is from: the program uses nothing else of a
    // module built apart from it, whose idea of the host may differ.
    const char* build_stamp;
    DisplayAvailability (*display_available)();
    int (*run_window)(host::Host& host);
    // Draws now, writes behind; the writes' outcome from screenshots_written.
    platform::Status (*take_screenshot)(host::Host& host, const std::string& png_path);
    std::vector<platform::Status> (*screenshots_written)(bool wait);
};

// The name the program looks the entry up by.
inline constexpr const char* front_entry_symbol = "addon_front_entry";

} // namespace front

extern "C" const front::FrontEntry* addon_front_entry();
