// What draws a script's screenshots: a service the program that plays the
// script hands its player (the command gives the desktop window's module).
// Where none is given, no front can draw and each screenshot says so.
#pragma once

#include "host/host.h"
#include "platform/result.h"

#include <string>
#include <vector>

namespace scripting {

class Screenshots {
public:
    virtual ~Screenshots() = default;
    // Whether a screenshot can be drawn here at all.
    virtual bool available() const = 0;
    // Takes a picture of the host's frame for `file`, or says why it cannot;
    // the file may be written behind, while the run goes on.
    virtual platform::Status save(host::Host& host, const std::string& file) = 0;
    // The outcome of each write since the last call, in the order taken:
    // every one when `wait`, else those written so far.
    virtual std::vector<platform::Status> written(bool wait) = 0;
};

// The answer of a program without a front that draws.
inline constexpr const char* no_screenshots_here = "screenshots need the desktop front";

} // namespace scripting
