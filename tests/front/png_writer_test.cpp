// The PNG writer packs a picture as a few bands of rows at once: read back by
// the PNG library (which checks every chunk's CRC and the stream's
// checksum), each file holds exactly the picture's pixels, for one band and
// several, heights on and beside a band's edge, and pixel formats other
// than the renderer's.
#include "front/png_writer.h"
#include "support/temp_dir.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Case {
    int width, height;
    Uint32 format;
};

TEST(PngWriter, TheFileHoldsEveryRowOfThePictureAndPassesItsChecks)
{
    const Case cases[] = {
        {1, 1, SDL_PIXELFORMAT_RGB888},      {7, 255, SDL_PIXELFORMAT_RGB888},    {7, 256, SDL_PIXELFORMAT_RGB888},
        {5, 513, SDL_PIXELFORMAT_RGB888},    {333, 1025, SDL_PIXELFORMAT_RGB888}, {1080, 1920, SDL_PIXELFORMAT_RGB888},
        {31, 700, SDL_PIXELFORMAT_ARGB8888}, {19, 600, SDL_PIXELFORMAT_RGB24},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " " +
                     SDL_GetPixelFormatName(c.format));
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, 32, c.format);
        ASSERT_NE(picture, nullptr) << SDL_GetError();
        // Every row its own, so a row lost, doubled or moved shows.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const Uint32 value = SDL_MapRGB(picture->format, static_cast<Uint8>(y), static_cast<Uint8>(y >> 8 ^ x),
                                                static_cast<Uint8>(x * 7 + y * 3));
                auto* at = static_cast<Uint8*>(picture->pixels) + y * picture->pitch +
                           x * picture->format->BytesPerPixel;
                SDL_memcpy(at, &value, picture->format->BytesPerPixel);
            }
        const std::string path = dir / "picture.png";
        const auto written = front::write_png(*picture, path);
        ASSERT_TRUE(written) << written.error();

        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
        EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u) << "an opaque picture needs no alpha";
        ASSERT_EQ(image.width, static_cast<png_uint_32>(c.width));
        ASSERT_EQ(image.height, static_cast<png_uint_32>(c.height));
        image.format = PNG_FORMAT_RGB;
        std::vector<png_byte> read(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr)) << image.message;

        std::size_t differing = 0;
        std::string first;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                Uint32 value = 0;
                SDL_memcpy(&value,
                           static_cast<const Uint8*>(picture->pixels) + y * picture->pitch +
                               x * picture->format->BytesPerPixel,
                           picture->format->BytesPerPixel);
                Uint8 r = 0, g = 0, b = 0;
                SDL_GetRGB(value, picture->format, &r, &g, &b);
                const png_byte* p = read.data() + (static_cast<std::size_t>(y) * c.width + x) * 3;
                if (p[0] == r && p[1] == g && p[2] == b)
                    continue;
                if (differing++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        EXPECT_EQ(differing, 0u) << "pixels that differ, the first at " << first;
        SDL_FreeSurface(picture);
    }
}

} // namespace
