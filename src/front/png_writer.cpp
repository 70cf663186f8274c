#include "front/png_writer.h"

#include "host/services/file_store.h"

#include <SDL.h>
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace front {

platform::Status write_png(SDL_Surface& picture, const std::string& path)
{
    const auto fail = [&](const std::string& why) { return platform::error("cannot write " + path + ": " + why); };
    if (picture.w <= 0 || picture.h <= 0)
        return fail("the picture is empty");

    const int stride = picture.w * 3;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(stride) * static_cast<std::size_t>(picture.h));
    if (SDL_MUSTLOCK(&picture) && SDL_LockSurface(&picture) != 0)
        return fail(SDL_GetError());
    const int converted = SDL_ConvertPixels(picture.w, picture.h, picture.format->format, picture.pixels, picture.pitch,
                                            SDL_PIXELFORMAT_RGB24, rgb.data(), stride);
    if (SDL_MUSTLOCK(&picture))
        SDL_UnlockSurface(&picture);
    if (converted != 0)
        return fail(SDL_GetError());

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.w);
    image.height = static_cast<png_uint_32>(picture.h);
    image.format = PNG_FORMAT_RGB;
    // No row filters and light deflate: about four times faster than the
    // default on our screens, for files about 30 % larger.
    image.flags = PNG_IMAGE_FLAG_FAST;
    // Into memory, then written as every other file: a temporary beside the
    // target, renamed over it, so a failed write keeps the earlier picture.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    // Not zeroed: the encoder touches only what it writes.
    std::unique_ptr<std::byte[]> encoded(new std::byte[size]);
    if (!png_image_write_to_memory(&image, encoded.get(), &size, 0, rgb.data(), stride, nullptr)) {
        const std::string why = image.message;
        png_image_free(&image);
        return fail(why);
    }
    if (auto written = host::write_file_atomically(path, std::span(encoded.get(), size)); !written)
        return fail(written.error());
    return {};
}

} // namespace front
