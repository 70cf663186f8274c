/*
 * Fills and blends rows of 32-bit pixels, four at a time where SSE2 is built in and singly for the
 * rest. blend_row hands full opacity to fill_row and mixes the rest in fixed point.
 */
#include "front/pixel_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace front {

void fill_row(std::uint32_t* row, int count, std::uint32_t colour)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
    for (; x + 4 <= count; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), four);
#endif
    for (; x < count; ++x)
        row[x] = colour;
}

void blend_row(std::uint32_t* row, int count, std::uint32_t colour, std::uint8_t opacity)
{
    if (opacity == 255) {
        fill_row(row, count, colour);
        return;
    }
    // Not just a shortcut: take would be 1 here, and black over 200 would give 200 * 255 >> 8 =
    // 199.
    if (opacity == 0)
        return;
    // Out of 256, so that a shift divides: dst * keep + src * take, >> 8.
    const std::uint32_t take = opacity + 1u, keep = 256u - take;
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Each channel as a 16-bit lane, two pixels a register.
    const __m128i src = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
    // take and keep add up to 256, so a lane's sum is at most 255 * 256 = 65280 and fits 16 bits.
    const __m128i src_part = _mm_mullo_epi16(src, _mm_set1_epi16(static_cast<short>(take)));
    const __m128i keep16 = _mm_set1_epi16(static_cast<short>(keep));
    for (; x + 4 <= count; x += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        __m128i lo = _mm_unpacklo_epi8(d, zero);
        __m128i hi = _mm_unpackhi_epi8(d, zero);
        lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, keep16), src_part), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, keep16), src_part), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(lo, hi));
    }
#endif
    // Red and blue share one multiplication, as the empty byte above each holds its product's
    // upper half. At opacity 128 take is 129, and 255 over 0 gives 32895 >> 8 = 128.
    const std::uint32_t src_rb = (colour & 0xFF00FFu) * take, src_g = (colour & 0x00FF00u) * take;
    for (; x < count; ++x) {
        const std::uint32_t d = row[x];
        const std::uint32_t rb = ((d & 0xFF00FFu) * keep + src_rb) >> 8 & 0xFF00FFu;
        const std::uint32_t g = ((d & 0x00FF00u) * keep + src_g) >> 8 & 0x00FF00u;
        row[x] = rb | g;
    }
}

} // namespace front
