// Input as the app reads it: what went down in this frame.
#pragma once

namespace platform {

class Input {
public:
    virtual ~Input() = default;
    // The back key (Escape on a desktop) went down in this frame.
    virtual bool back_key_down() const = 0;
    // The primary pointer (left button or a touch) went down in this frame.
    virtual bool pointer_down() const = 0;
};

} // namespace platform
