// Writes a drawn picture to a PNG file, favouring speed over size: a run of
// the tour or a script writes many full-size screenshots, and the pixels come
// out the same whatever the compression.
#pragma once

#include "platform/result.h"

#include <string>

struct SDL_Surface;

namespace front {

// Any pixel format SDL converts from; the PNG is 8-bit RGB, opaque. An error
// ("cannot write PATH: why") when it cannot be written; an earlier file at
// PATH is then kept as it was.
platform::Status write_png(SDL_Surface& picture, const std::string& path);

} // namespace front
