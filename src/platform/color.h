// Colours and positions as the user interface takes them.
#pragma once

namespace platform {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

// Local position relative to the parent, in the parent's units; y grows upward.
struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

} // namespace platform
