// Pictures written behind: each file as the picture was when it was handed
// over, byte for byte what a write on the spot makes, and each write's
// outcome reported in the order they were started, a failed one among them.
#include "front/png_write_behind.h"
#include "front/png_writer.h"
#include "support/temp_dir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A picture of its own for each seed: stripes that differ from one to the next.
front::SurfaceHandle picture(int seed)
{
    front::SurfaceHandle surface{SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_RGB888)};
    for (int y = 0; y < surface->h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            row[x] = SDL_MapRGB(surface->format, static_cast<std::uint8_t>(x * seed),
                                static_cast<std::uint8_t>(y + seed), static_cast<std::uint8_t>((x ^ y) + 7 * seed));
    }
    return surface;
}

struct Shot {
    const char* name;
    // Into a folder that does not exist: the write fails.
    bool unwritable;
};

TEST(PngWriteBehind, WritesEachPictureAsGivenAndReportsEveryOutcomeInOrder)
{
    // More than can be in flight at once, a failed one in the middle.
    const std::vector<Shot> shots = {{"a.png", false}, {"b.png", false}, {"c.png", true}, {"d.png", false},
                                     {"e.png", false}, {"f.png", false}, {"g.png", true}};
    ASSERT_GT(shots.size(), front::PngWriteBehind::max_in_flight);
    test::TempDir dir;
    std::vector<std::string> paths;
    std::vector<platform::Status> outcomes;
    {
        front::PngWriteBehind writer;
        for (int i = 0; i < static_cast<int>(shots.size()); ++i) {
            const std::string path = (shots[i].unwritable ? dir / "no/such/folder" : dir.str()) + "/" + shots[i].name;
            paths.push_back(path);
            writer.start(picture(i + 1), path);
            // Whatever is done already comes out now, the rest later.
            for (auto& done : writer.finished(false))
                outcomes.push_back(std::move(done));
        }
        for (auto& done : writer.finished(true))
            outcomes.push_back(std::move(done));
        EXPECT_TRUE(writer.finished(true).empty());
    }

    ASSERT_EQ(outcomes.size(), shots.size());
    for (int i = 0; i < static_cast<int>(shots.size()); ++i) {
        SCOPED_TRACE(shots[i].name);
        if (shots[i].unwritable) {
            ASSERT_FALSE(outcomes[i]);
            EXPECT_EQ(outcomes[i].error().rfind("cannot write " + paths[i] + ": ", 0), 0u) << outcomes[i].error();
            continue;
        }
        ASSERT_TRUE(outcomes[i]) << outcomes[i].error();
        const std::string on_the_spot = dir / "spot.png";
        auto again = picture(i + 1);
        ASSERT_TRUE(front::write_png(*again, on_the_spot));
        EXPECT_FALSE(test::read_file(on_the_spot).empty());
        EXPECT_EQ(test::read_file(paths[i]), test::read_file(on_the_spot));
    }
}

TEST(PngWriteBehind, LetsNoWriteGoUnfinishedWhenItEnds)
{
    test::TempDir dir;
    const std::string path = dir / "last.png";
    {
        front::PngWriteBehind writer;
        writer.start(picture(3), path);
    }
    auto again = picture(3);
    const std::string on_the_spot = dir / "spot.png";
    ASSERT_TRUE(front::write_png(*again, on_the_spot));
    EXPECT_EQ(test::read_file(path), test::read_file(on_the_spot));
}

// Copies after the first write use pictures made already, one of them on
// the write's thread: no copy but the first makes a picture of its own,
// and each holds the frame as it was.
TEST(PngWriteBehind, CopiesAfterTheFirstWriteUsePicturesMadeAlready)
{
    test::TempDir dir;
    front::PngWriteBehind writer;
    const auto frame = picture(5);
    auto first = writer.copy(*frame);
    ASSERT_TRUE(first);
    writer.start(std::move(first), dir / "first.png");
    ASSERT_EQ(writer.finished(true).size(), 1u);

    const int allocations = SDL_GetNumAllocations();
    auto again = writer.copy(*frame);
    auto third = writer.copy(*frame);
    EXPECT_EQ(SDL_GetNumAllocations(), allocations) << "a copy made a picture of its own";
    for (const auto* copy : {&again, &third}) {
        ASSERT_TRUE(*copy);
        ASSERT_EQ((*copy)->w, frame->w);
        ASSERT_EQ((*copy)->h, frame->h);
        for (int y = 0; y < frame->h; ++y)
            ASSERT_EQ(std::memcmp(static_cast<const std::uint8_t*>((*copy)->pixels) + y * (*copy)->pitch,
                                  static_cast<const std::uint8_t*>(frame->pixels) + y * frame->pitch,
                                  static_cast<std::size_t>(frame->w) * 4),
                      0)
                << "row " << y;
    }
    EXPECT_NE(again->pixels, third->pixels);
}

} // namespace
