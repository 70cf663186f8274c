#include "front/png_writer.h"

#include "host/services/file_store.h"

#include <SDL.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace front {
namespace {

// Deflate alone is most of a screenshot's cost, so a picture is packed as a
// few bands of rows at once, each on a thread of its own, joined into one
// stream. A band starts afresh, so the file is a little larger than one
// packed whole; pictures of fewer rows than a band's least are one band.
constexpr int most_bands = 4;
constexpr int least_band_rows = 256;
// Rows converted at a time: a small buffer, used again down the band.
constexpr int rows_a_pass = 64;
// No row filters and light deflate: about four times faster than the
// default on our screens, for files about 30 % larger.
constexpr int deflate_level = 3;
// The zlib stream's header for a 32 KiB window at that level.
constexpr std::array<png_byte, 2> stream_header{0x78, 0x5E};

// One band: its rows as the file holds them (a filter byte, then three
// bytes a pixel), deflated without a header, ending on a byte (the last
// band: the stream's final block).
struct Band {
    std::unique_ptr<png_byte[]> deflated;
    std::size_t deflated_size = 0;
    uLong adler = 1;
    std::size_t raw_size = 0;
    bool ok = false;
    std::string why;
};

void pack_band(const SDL_Surface& picture, int first, int last, bool final_band, Band& band) noexcept
{
    try {
        const auto row_bytes = static_cast<std::size_t>(picture.w) * 3 + 1;
        band.raw_size = row_bytes * static_cast<std::size_t>(last - first);
        // Zeroed once: the filter byte of every row is "none" and stays so.
        std::vector<png_byte> rows(row_bytes * rows_a_pass, 0);
        z_stream z{};
        if (deflateInit2(&z, deflate_level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            band.why = "cannot start the compression";
            return;
        }
        const auto ended = [&z](bool ok) {
            deflateEnd(&z);
            return ok;
        };
        // Room for the worst case and the flush's few bytes: deflate never
        // runs out. Not zeroed: only what deflate writes is read.
        const std::size_t room = deflateBound(&z, static_cast<uLong>(band.raw_size)) + 64;
        band.deflated.reset(new png_byte[room]);
        z.next_out = band.deflated.get();
        z.avail_out = static_cast<uInt>(room);
        for (int y = first; y < last; y += rows_a_pass) {
            const int count = std::min(rows_a_pass, last - y);
            const auto* from = static_cast<const std::uint8_t*>(picture.pixels) +
                               static_cast<std::ptrdiff_t>(y) * picture.pitch;
            if (SDL_ConvertPixels(picture.w, count, picture.format->format, from, picture.pitch, SDL_PIXELFORMAT_RGB24,
                                  rows.data() + 1, static_cast<int>(row_bytes)) != 0) {
                band.why = SDL_GetError();
                ended(false);
                return;
            }
            const auto size = static_cast<uInt>(row_bytes * static_cast<std::size_t>(count));
            band.adler = adler32(band.adler, rows.data(), size);
            z.next_in = rows.data();
            z.avail_in = size;
            const bool band_end = y + count == last;
            const int flush = !band_end ? Z_NO_FLUSH : final_band ? Z_FINISH : Z_SYNC_FLUSH;
            const int result = deflate(&z, flush);
            const bool done = final_band && band_end ? result == Z_STREAM_END : result == Z_OK;
            if (!done || z.avail_in != 0 || z.avail_out == 0) {
                band.why = "cannot compress the picture";
                ended(false);
                return;
            }
        }
        band.deflated_size = room - z.avail_out;
        band.ok = ended(true);
    } catch (const std::exception& e) {
        band.why = e.what();
    }
}

// Where the encoder's bytes go, and the reason it gave up if it did.
struct Encoding {
    std::vector<std::byte> bytes;
    char why[200] = {};
};

void on_error(png_structp png, png_const_charp message)
{
    auto* out = static_cast<Encoding*>(png_get_error_ptr(png));
    std::strncpy(out->why, message, sizeof out->why - 1);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<Encoding*>(png_get_io_ptr(png));
    // Nothing may leave through the encoder's own code: a failure there
    // ends the encoding as the encoder's errors do.
    try {
        const auto* from = reinterpret_cast<const std::byte*>(data);
        out->bytes.insert(out->bytes.end(), from, from + size);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

void on_flush(png_structp) {}

struct Piece {
    const png_byte* data;
    std::size_t size;
};

// The file around the packed rows: header, one data chunk of the pieces in
// order, end. Only plain data lives here: the encoder's errors jump back to
// the setjmp, past anything that would need destroying.
bool assemble(png_uint_32 width, png_uint_32 height, const Piece* pieces, std::size_t piece_count, Encoding& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, on_error, on_warning);
    if (!png) {
        std::strncpy(out.why, "out of memory", sizeof out.why - 1);
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        if (!out.why[0])
            std::strncpy(out.why, "out of memory", sizeof out.why - 1);
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, on_write, on_flush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    std::size_t total = 0;
    for (std::size_t i = 0; i < piece_count; ++i)
        total += pieces[i].size;
    static constexpr png_byte idat[] = {'I', 'D', 'A', 'T', '\0'};
    static constexpr png_byte iend[] = {'I', 'E', 'N', 'D', '\0'};
    png_write_chunk_start(png, idat, static_cast<png_uint_32>(total));
    for (std::size_t i = 0; i < piece_count; ++i)
        png_write_chunk_data(png, pieces[i].data, pieces[i].size);
    png_write_chunk_end(png);
    png_write_chunk(png, iend, nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The bands' rows packed at once; false, with the reason in `why`, when one
// could not be.
bool pack(const SDL_Surface& picture, std::vector<Band>& bands, std::string& why)
{
    const int count = static_cast<int>(bands.size());
    const auto first_row = [&](int band) { return static_cast<int>(static_cast<long long>(picture.h) * band / count); };
    const auto run = [&](int band) {
        pack_band(picture, first_row(band), first_row(band + 1), band + 1 == count, bands[band]);
    };
    std::vector<std::thread> helpers;
    int next = 1;
    try {
        for (; next < count; ++next)
            helpers.emplace_back(run, next);
    } catch (const std::system_error&) {
        // No thread to be had: the rest are packed here.
    }
    run(0);
    for (; next < count; ++next)
        run(next);
    for (auto& helper : helpers)
        helper.join();
    for (const Band& band : bands) {
        if (!band.ok) {
            why = band.why;
            return false;
        }
    }
    return true;
}

} // namespace

platform::Status write_png(SDL_Surface& picture, const std::string& path)
{
    const auto fail = [&](const std::string& why) { return platform::error("cannot write " + path + ": " + why); };
    if (picture.w <= 0 || picture.h <= 0)
        return fail("the picture is empty");
    if (SDL_MUSTLOCK(&picture) && SDL_LockSurface(&picture) != 0)
        return fail(SDL_GetError());
    std::vector<Band> bands(static_cast<std::size_t>(std::clamp(picture.h / least_band_rows, 1, most_bands)));
    std::string why;
    const bool packed = pack(picture, bands, why);
    if (SDL_MUSTLOCK(&picture))
        SDL_UnlockSurface(&picture);
    if (!packed)
        return fail(why);

    uLong adler = bands.front().adler;
    for (std::size_t i = 1; i < bands.size(); ++i)
        adler = adler32_combine(adler, bands[i].adler, static_cast<z_off_t>(bands[i].raw_size));
    const std::array<png_byte, 4> stream_end{static_cast<png_byte>(adler >> 24), static_cast<png_byte>(adler >> 16),
                                             static_cast<png_byte>(adler >> 8), static_cast<png_byte>(adler)};
    std::vector<Piece> pieces{{stream_header.data(), stream_header.size()}};
    for (const Band& band : bands)
        pieces.push_back({band.deflated.get(), band.deflated_size});
    pieces.push_back({stream_end.data(), stream_end.size()});

    Encoding out;
    std::size_t expected = 256;
    for (const Piece& piece : pieces)
        expected += piece.size;
    out.bytes.reserve(expected);
    if (!assemble(static_cast<png_uint_32>(picture.w), static_cast<png_uint_32>(picture.h), pieces.data(),
                  pieces.size(), out))
        return fail(out.why);
    // Written as every other file: a temporary beside the target, renamed
    // over it, so a failed write keeps the earlier picture.
    if (auto written = host::write_file_atomically(path, out.bytes); !written)
        return fail(written.error());
    return {};
}

} // namespace front
