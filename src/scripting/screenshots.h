// What draws a script's screenshots: a service the program that plays the
// script hands its player (the command gives the desktop window's module).
// Where none is given, no front can draw and each screenshot says so.
#pragma once

#include "host/host.h"
#include "platform/result.h"

#include <string>

namespace scripting {

class Screenshots {
public:
    virtual ~Screenshots() = default;
    // Whether a screenshot can be drawn here at all.
    virtual bool available() const = 0;
    // Saves a picture of the host's frame to `file`, or says why it cannot.
    virtual platform::Status save(host::Host& host, const std::string& file) = 0;
};

// The answer of a program without a front that draws.
inline constexpr const char* no_screenshots_here = "screenshots need the desktop front";

} // namespace scripting
