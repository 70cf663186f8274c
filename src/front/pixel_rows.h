// The two pixel loops most of a frame is made of: a row of one colour, and a
// row with one colour laid over it at some opacity. On 32-bit pixels whose
// top byte is unused (the picture the renderer draws into).
#pragma once

#include <cstdint>

namespace front {

void fill_row(std::uint32_t* row, int count, std::uint32_t colour);
// colour over the row at opacity / 255 (0 leaves the row, 255 replaces it).
void blend_row(std::uint32_t* row, int count, std::uint32_t colour, std::uint8_t opacity);

} // namespace front
