#include "front/png_writer.h"

#include "host/services/file_store.h"

#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <vector>

namespace front {
namespace {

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

// The rows as the encoder reads them: each `row_bytes` long, `pitch` apart;
// with `bgrx`, four bytes a pixel, blue first and a fourth to leave out.
struct Rows {
    const std::uint8_t* first;
    std::ptrdiff_t pitch;
    png_uint_32 width, height;
    bool bgrx;
};

// Only plain data lives here: the encoder's errors jump back to the setjmp,
// past anything that would need destroying.
bool encode(const Rows& rows, Encoding& out)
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
    png_set_IHDR(png, info, rows.width, rows.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    // No row filters and light deflate: about four times faster than the
    // default on our screens, for files about 30 % larger.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    if (rows.bgrx) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
    for (png_uint_32 y = 0; y < rows.height; ++y)
        png_write_row(png, rows.first + static_cast<std::ptrdiff_t>(y) * rows.pitch);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

platform::Status write_png(SDL_Surface& picture, const std::string& path)
{
    const auto fail = [&](const std::string& why) { return platform::error("cannot write " + path + ": " + why); };
    if (picture.w <= 0 || picture.h <= 0)
        return fail("the picture is empty");

    Encoding out;
    // A screen of a few flat colours packs to a few percent of its pixels.
    out.bytes.reserve(static_cast<std::size_t>(picture.w) * static_cast<std::size_t>(picture.h) / 8);
    const auto width = static_cast<png_uint_32>(picture.w), height = static_cast<png_uint_32>(picture.h);
    bool encoded = false;
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN && picture.format->format == SDL_PIXELFORMAT_RGB888 &&
        !SDL_MUSTLOCK(&picture)) {
        // The renderer's own pixels, read as they are: a converted copy of
        // a whole screen would cost more than the encoding saves.
        encoded = encode({static_cast<const std::uint8_t*>(picture.pixels), picture.pitch, width, height, true}, out);
    } else {
        const int stride = picture.w * 3;
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(stride) * static_cast<std::size_t>(picture.h));
        if (SDL_MUSTLOCK(&picture) && SDL_LockSurface(&picture) != 0)
            return fail(SDL_GetError());
        const int converted = SDL_ConvertPixels(picture.w, picture.h, picture.format->format, picture.pixels,
                                                picture.pitch, SDL_PIXELFORMAT_RGB24, rgb.data(), stride);
        if (SDL_MUSTLOCK(&picture))
            SDL_UnlockSurface(&picture);
        if (converted != 0)
            return fail(SDL_GetError());
        encoded = encode({rgb.data(), stride, width, height, false}, out);
    }
    if (!encoded)
        return fail(out.why);
    // Written as every other file: a temporary beside the target, renamed
    // over it, so a failed write keeps the earlier picture.
    if (auto written = host::write_file_atomically(path, out.bytes); !written)
        return fail(written.error());
    return {};
}

} // namespace front
