// SDL's memory in large pages: taken only while SDL holds no memory yet, and
// then every block, small or a whole screen, is usable memory as SDL's own
// was (zeroed where asked, kept across a resize, a refused size refused).
#include "front/large_pictures.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool all_zero(const std::uint8_t* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

TEST(LargePictures, TakesSdlsMemoryOnlyBeforeItHoldsAnyAndEveryBlockWorks)
{
    // ctest runs each test in a process of its own; a run of the whole
    // binary may have had SDL allocate in an earlier test.
    if (SDL_GetNumAllocations() != 0)
        GTEST_SKIP() << "SDL holds memory from an earlier test; run this test alone";
    SDL_malloc_func malloc_before = nullptr;
    SDL_calloc_func calloc_before = nullptr;
    SDL_realloc_func realloc_before = nullptr;
    SDL_free_func free_before = nullptr;
    SDL_GetMemoryFunctions(&malloc_before, &calloc_before, &realloc_before, &free_before);

    ASSERT_TRUE(front::use_large_pages_for_pictures());
    SDL_malloc_func malloc_now = nullptr;
    SDL_calloc_func calloc_now = nullptr;
    SDL_realloc_func realloc_now = nullptr;
    SDL_free_func free_now = nullptr;
    SDL_GetMemoryFunctions(&malloc_now, &calloc_now, &realloc_now, &free_now);
    EXPECT_NE(malloc_now, malloc_before);
    EXPECT_NE(calloc_now, calloc_before);

    // Below the large size, at it, and a whole screen.
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{16, 16}, Size{512, 512}, Size{1080, 1920}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGB888);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        const auto bytes = static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(surface->h);
        auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
        EXPECT_TRUE(all_zero(pixels, bytes)) << "a new picture is black";
        ASSERT_EQ(SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 1, 2, 3)), 0);
        EXPECT_EQ(pixels[bytes - 4], 3) << "the last pixel is written";
        SDL_FreeSurface(surface);

        // Zeroed by calloc, kept across a resize to twice the size.
        auto* block = static_cast<std::uint8_t*>(SDL_calloc(bytes, 1));
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(all_zero(block, bytes));
        block[0] = 7;
        block[bytes - 1] = 9;
        auto* grown = static_cast<std::uint8_t*>(SDL_realloc(block, bytes * 2));
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(grown[0], 7);
        EXPECT_EQ(grown[bytes - 1], 9);
        SDL_free(grown);
    }
    // A count times a size past what memory can address is refused.
    EXPECT_EQ(SDL_calloc(static_cast<std::size_t>(-1) / 2, 4), nullptr);

    // Once SDL holds memory, the allocator stays as it is.
    void* held = SDL_malloc(64);
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(front::use_large_pages_for_pictures());
    SDL_free(held);
}

} // namespace
