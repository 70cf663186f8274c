// What the platform services need from the runtime that runs the scenes.
#pragma once

#include "platform/input.h"

#include <cstdint>

namespace host {

class RuntimeLink {
public:
    virtual ~RuntimeLink() = default;
    virtual platform::Input& input() = 0;
    // Performed at the end of the current frame.
    virtual void request_scene(int index) = 0;
    virtual void request_quit() = 0;
    virtual std::int64_t now_us() const = 0;
};

} // namespace host
