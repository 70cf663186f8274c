// Headless drawing of scenes: what a person would see, checked pixel by
// pixel on frames drawn with the software renderer.
#include "front/renderer.h"
#include "front/screenshot.h"
#include "support/app_statics.h"
#include "support/test_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace view {
// How a colour reads in a failure message.
void PrintTo(Rgb c, std::ostream* os) { *os << "rgb(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")"; }
} // namespace view

namespace {

using view::Rgb;

// Goes through the same PrintTo that gtest uses, so a colour streamed into a message by hand reads
// like one printed by EXPECT_EQ.
std::string text_of(Rgb c)
{
    std::ostringstream os;
    view::PrintTo(c, &os);
    return os.str();
}

// The scenes below spell these same values as hex strings, for example "#00C000" for green, and
// the tests compare them exactly. A change here needs the same change in the scene texts and in
// the tint {0, 192, 0}.
constexpr Rgb red{0xFF, 0x00, 0x00};
constexpr Rgb blue{0x00, 0x00, 0xFF};
constexpr Rgb green{0x00, 0xC0, 0x00};
constexpr Rgb white{0xFF, 0xFF, 0xFF};
constexpr Rgb black{0x00, 0x00, 0x00};

// Frames at half size: the canvas is 1080 x 1920, so one pixel is two canvas units.
constexpr int half_w = 540, half_h = 960;

// Takes a point in canvas units, so a test keeps its numbers whatever the frame size. The cast
// cuts the fraction off: at half size canvas x 501 is 250.5 and reads pixel 250.
Rgb at_canvas(const front::Renderer& r, float cx, float cy)
{
    const auto v = view::Viewport::fit(r.width(), r.height());
    return r.pixel(static_cast<int>(v.to_pixels_x(cx)), static_cast<int>(v.to_pixels_y(cy)));
}

// For blended colours, where rounding may move a channel by a step or so. Every channel has to be
// within the tolerance by itself. The channels widen to int before the subtraction, so a
// difference can be negative.
bool near(Rgb a, Rgb b, int tolerance = 8)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

TEST(Renderer, HiddenScreenIsNotDrawnEvenWhereItsChildrenAreShown)
{
    TestHost t;
    ASSERT_TRUE(t.load(R"({"name": "main", "rect": [0, 0, 1080, 1920], "children": [
        {"name": "s1", "rect": [0, 0, 1080, 1920], "image": {"color": "#FF0000"}},
        {"name": "s2", "shown": false, "rect": [0, 0, 1080, 1920], "image": {"color": "#0000FF"},
         "children": [{"name": "card", "rect": [100, 100, 400, 400], "image": {"color": "#00C000"}}]}]})"))
        << t.log_text();
    front::Renderer r(t.asset_dir(), half_w, half_h);
    ASSERT_TRUE(r.ok()) << r.error();

    r.draw(t.host());
    // The card covers 100 to 500 both ways, so this point shows the screens themselves and (300,
    // 300) below shows the card.
    EXPECT_EQ(at_canvas(r, 540, 960), red);
    EXPECT_EQ(at_canvas(r, 300, 300), red) << "a shown child of a hidden screen is drawn";

    // Drawn again with the same renderer: a node's shown state has to be taken anew at each draw.
    // The card was marked shown all along, so showing its parent is enough to bring it out.
    t.runtime().find_node("main/s2")->set_shown(true);
    r.draw(t.host());
    EXPECT_EQ(at_canvas(r, 540, 960), blue);
    EXPECT_EQ(at_canvas(r, 300, 300), green);
}

TEST(Renderer, ChildRectsAreRelativeToTheirParentAndTintedPicturesKeepTheirShape)
{
    // The panel starts at (200, 400), so the dot covers x 300 to 502 and y 500 to 700, and the
    // quad x 500 to 700 and y 700 to 900. Alpha 0x80 is 128 of 255: red stays 0xFF, while green
    // and blue keep 127 of the white's 255, which is 0x7F.
    TestHost t;
    ASSERT_TRUE(t.load(R"({"name": "main", "rect": [0, 0, 1080, 1920], "image": {"color": "#FFFFFF"},
        "children": [{"name": "panel", "rect": [200, 400, 600, 600], "children": [
            {"name": "dot", "rect": [100, 100, 202, 200], "image": {"color": "#FF000080"}},
            {"name": "quad", "rect": [300, 300, 200, 200], "quad": {"color": "#0000FF"}}]}]})"))
        << t.log_text();
    front::Renderer r(t.asset_dir(), half_w, half_h);
    r.draw(t.host());
    // Half-transparent red over white.
    EXPECT_TRUE(near(at_canvas(r, 400, 600), {0xFF, 0x7F, 0x7F})) << text_of(at_canvas(r, 400, 600));
    // The dot is 101 pixels wide here: its last column is blended too, and nothing past it.
    EXPECT_TRUE(near(at_canvas(r, 501, 600), {0xFF, 0x7F, 0x7F})) << text_of(at_canvas(r, 501, 600));
    // Canvas x 505 is pixel 252. The dot ends at 502, so its last column is pixel 250, and a
    // picture stretched by a pixel or two would show here. The quad begins only at y 700.
    EXPECT_EQ(at_canvas(r, 505, 600), white);
    // Inside the panel but above and left of the dot. The panel has no image of its own, so the
    // root's white shows through it.
    EXPECT_EQ(at_canvas(r, 250, 450), white) << "the dot is placed at the canvas origin, not the panel's";
    EXPECT_EQ(at_canvas(r, 600, 800), blue);
    // Past the panel's far corner at (800, 1000).
    EXPECT_EQ(at_canvas(r, 850, 1050), white);
}

TEST(Renderer, InstallBarIsFilledAboutHalfWayHalfWayThroughItsRun)
{
    // Declared before the host, so it is destroyed after it.
    const AppStatics statics;
    TestHost t;
    ASSERT_TRUE(t.load(R"({"name": "main", "rect": [0, 0, 1080, 1920], "image": {"color": "#FFFFFF"},
        "components": [{"type": "LoadFile", "fields": {"loadingImage": "main/bar", "loadingText": "main/percent",
            "btnText": "main/install/text", "Rat": "main/rat", "grey": "main/grey"}}],
        "children": [
          {"name": "bar", "rect": [140, 900, 800, 60],
           "image": {"color": "#00C000", "fill": 0, "fill_direction": "horizontal"}},
          {"name": "percent", "rect": [140, 1000, 800, 80], "label": {"text": "", "size": 40}},
          {"name": "install", "rect": [140, 1200, 800, 150], "image": {"color": "#0000FF"},
           "button": {"calls": [{"path": "main", "type": "LoadFile", "op": "LoadingFile"}]},
           "children": [{"name": "text", "rect": [0, 0, 800, 150], "label": {"text": "Install", "size": 48}}]},
          {"name": "rat", "shown": false, "image": {}}, {"name": "grey", "shown": false, "image": {}}]})"))
        << t.log_text();
    // At full size one canvas unit is one pixel, so the columns counted below are pixels of the
    // bar's 800.
    front::Renderer r(t.asset_dir(), 1080, 1920);
    r.draw(t.host());
    EXPECT_EQ(at_canvas(r, 150, 930), white) << "the bar starts empty";

    t.click("main/install");
    // The click starts LoadingFile through the button's call, and the fill then grows with the
    // time the host runs.
    t.run(2.55);
    r.draw(t.host());
    int filled = 0;
    // Walks the bar's middle row, y 930 of 900 to 960, over exactly its 800 columns. Each
    // comparison adds 1 for a green column and 0 otherwise.
    for (int x = 140; x < 940; ++x)
        filled += at_canvas(r, static_cast<float>(x), 930) == green;
    // The 24 columns of slack are 3 percent of the bar, room for the fill moving in steps of a
    // frame.
    EXPECT_NEAR(filled, 400, 24) << "filled share of 800";
    EXPECT_EQ(at_canvas(r, 139, 930), white) << "the fill starts at the bar's left edge";

    // Together with the first stretch this makes 5.55 seconds, by which time the run has to be
    // over. Column 935 is five short of the bar's end at 940.
    t.run(3);
    r.draw(t.host());
    EXPECT_EQ(at_canvas(r, 935, 930), green) << "a finished run fills the whole bar";
}

TEST(Renderer, VerticalBarFillsFromTheBottom)
{
    // The bar spans y 400 to 1200. A fill of 0.25 is 200 units, so the blue part is y 1000 to
    // 1200, and the points at 1010 and 990 lie just either side of its edge. Filling from the top
    // would turn the checks at 410 and 1190 round.
    TestHost t;
    ASSERT_TRUE(t.load(R"({"name": "main", "rect": [0, 0, 1080, 1920], "image": {"color": "#FFFFFF"},
        "children": [{"name": "bar", "rect": [500, 400, 80, 800],
                      "image": {"color": "#0000FF", "fill": 0.25, "fill_direction": "vertical"}}]})"))
        << t.log_text();
    front::Renderer r(t.asset_dir(), half_w, half_h);
    r.draw(t.host());
    EXPECT_EQ(at_canvas(r, 540, 1190), blue);
    EXPECT_EQ(at_canvas(r, 540, 1010), blue);
    EXPECT_EQ(at_canvas(r, 540, 990), white);
    EXPECT_EQ(at_canvas(r, 540, 410), white);
}

TEST(Renderer, PicturesComeFromTheAssetFolderTintedByTheirColour)
{
    TestHost t;
    const auto source = std::filesystem::path(ADDON_SOURCE_DIR) / "assets" / "ui" / "gray.png";
    std::ifstream in(source, std::ios::binary);
    ASSERT_TRUE(in) << source;
    // The extra parentheses round the first iterator matter: without them the line would declare a
    // function instead of a string.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    t.put_asset("ui/gray.png", bytes);
    ASSERT_TRUE(t.load(R"({"name": "main", "rect": [0, 0, 1080, 1920], "image": {"color": "#FFFFFF"},
        "children": [
          {"name": "pic", "rect": [0, 0, 1080, 400], "image": {"picture": "ui/gray.png"}},
          {"name": "tinted", "rect": [0, 400, 1080, 400], "image": {"picture": "ui/gray.png", "color": "#0000FF"}},
          {"name": "missing", "rect": [0, 800, 1080, 400], "image": {"picture": "ui/none.png", "color": "#00C000"}}]})"))
        << t.log_text();
    front::Renderer r(t.asset_dir(), half_w, half_h);
    r.draw(t.host());
    const Rgb plain = at_canvas(r, 540, 200);
    EXPECT_NE(plain, white) << "the picture is drawn";
    const Rgb tinted = at_canvas(r, 540, 600);
    // The tint has no red and no green and the backdrop is white, so these two channels must come
    // out alike, with blue clearly above them.
    EXPECT_EQ(tinted.r, tinted.g) << text_of(tinted);
    EXPECT_GT(tinted.b, tinted.r + 40) << "a blue tint: " << text_of(tinted) << " from " << text_of(plain);
    EXPECT_EQ(at_canvas(r, 540, 1000), green) << "a missing picture falls back to its flat colour";
}

// A frame that needs several new pictures reads them together; it must draw
// just as when each was read on its own first: a PNG, a picture of another
// format (read the old way), a file that is no picture and a missing one.
TEST(Renderer, PicturesReadTogetherDrawAsPicturesReadOneByOne)
{
    TestHost t;
    const auto source = std::filesystem::path(ADDON_SOURCE_DIR) / "assets" / "ui" / "gray.png";
    std::ifstream in(source, std::ios::binary);
    ASSERT_TRUE(in) << source;
    t.put_asset("ui/gray.png", std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    {
        // The deleter frees the surface at the end of the block, and also when an assertion inside
        // it leaves the test early.
        std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> bmp(
            SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGB888), &SDL_FreeSurface);
        ASSERT_TRUE(bmp);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const SDL_Rect dot{x, y, 1, 1};
                // Each of the 64 dots gets a colour of its own, so a picture flipped or shifted in
                // reading would show. The largest value, 30 * 7 = 210, still fits a byte.
                SDL_FillRect(bmp.get(), &dot, SDL_MapRGB(bmp->format, 30 * x, 200, 30 * y));
            }
        // SDL_SaveBMP creates no folder. It relies on ui being there already, which is why
        // gray.png is put in first.
        ASSERT_EQ(SDL_SaveBMP(bmp.get(), (t.asset_dir() + "/ui/dots.bmp").c_str()), 0) << SDL_GetError();
    }
    // It opens with a PNG's eight signature bytes and then breaks off, so a look at the first
    // bytes alone takes it for a PNG and only decoding it fails.
    t.put_asset("ui/broken.png", "\x89PNG\r\n\x1a\n not a picture");

    // Stacks the pictures in rows of 400 units, full canvas width: row 2 covers y 800 to 1200. Row
    // 4 begins at 1600 and runs 80 units past the canvas, so its end is cut off.
    const auto picture_at = [](int row, const char* name, view::Rgba tint) {
        view::PictureItem item;
        item.rect = {0, 400.0f * static_cast<float>(row), 1080, 400};
        item.picture = name;
        item.tint = tint;
        return view::DisplayItem{item};
    };
    // The first and last entries name the same file with different tints, so one frame also needs
    // a picture twice, the second time partly see-through.
    const std::vector<view::DisplayItem> pictures = {picture_at(0, "ui/gray.png", {255, 255, 255, 255}),
                                                     picture_at(1, "ui/dots.bmp", {255, 255, 255, 255}),
                                                     picture_at(2, "ui/broken.png", {0, 192, 0, 255}),
                                                     picture_at(3, "ui/none.png", {192, 0, 0, 255}),
                                                     picture_at(4, "ui/gray.png", {0, 0, 255, 200})};
    // First in each list and over the whole target, so that nothing of an earlier frame is left
    // under the see-through parts.
    view::BoxItem backdrop;
    backdrop.color = {255, 255, 255, 255};
    backdrop.clip.area = view::DrawArea::whole_target;
    backdrop.extent = view::BoxExtent::whole_target;
    view::DisplayList together;
    together.items.push_back(backdrop);
    together.items.insert(together.items.end(), pictures.begin(), pictures.end());

    front::Renderer at_once(t.asset_dir(), half_w, half_h);
    // This renderer meets all the files for the first time within this one frame.
    at_once.draw(together);
    front::Renderer one_by_one(t.asset_dir(), half_w, half_h);
    // Here each frame asks for a single picture, so every file has been met on its own before the
    // full list is drawn.
    for (const auto& item : pictures)
        one_by_one.draw(view::DisplayList{{backdrop, item}});
    // Only this last frame is compared. It holds the same items as the other renderer's frame, so
    // the way the files were read is the one thing that may differ.
    one_by_one.draw(together);

    EXPECT_NE(at_canvas(at_once, 540, 200), at_canvas(at_once, 540, 600)) << "both pictures are drawn";
    EXPECT_EQ(at_canvas(at_once, 540, 1000), green) << "no picture: its flat colour";
    EXPECT_EQ(at_canvas(at_once, 540, 1400), (Rgb{192, 0, 0}));
    // Counted over the whole frame and checked once, which gives one failure with a total instead
    // of one for each pixel.
    std::size_t differing = 0;
    for (int y = 0; y < half_h; ++y)
        for (int x = 0; x < half_w; ++x)
            differing += at_once.pixel(x, y) == one_by_one.pixel(x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0u);
}

TEST(Renderer, PressedButtonIsDrawnDarkerWhileHeld)
{
    TestHost t;
    ASSERT_TRUE(t.load(R"({"name": "main", "rect": [0, 0, 1080, 1920], "image": {"color": "#FFFFFF"},
        "children": [{"name": "btn", "rect": [100, 100, 400, 200], "image": {"color": "#FFFFFF"},
                      "button": {"calls": []}}]})"))
        << t.log_text();
    front::Renderer r(t.asset_dir(), half_w, half_h);
    // The held button is named by its path and belongs to this one draw call. The later draw
    // without it must give back plain white, so nothing of the press may stay in the renderer or
    // the scene.
    r.draw(t.host(), {.pressed_button = "main/btn", .notice = {}});
    const Rgb held = at_canvas(r, 300, 200);
    // The button is white when not held, so any darkening lowers red from 0xFF. Less than 0xE0
    // asks for a step the eye can see without fixing the exact shade.
    EXPECT_LT(held.r, 0xE0) << text_of(held);
    EXPECT_EQ(at_canvas(r, 700, 200), white) << "only the button darkens";
    r.draw(t.host());
    EXPECT_EQ(at_canvas(r, 300, 200), white);
}

// Ink of a label: pixels of the label's box that are not the background.
std::vector<bool> ink(const front::Renderer& r, int x0, int y0, int x1, int y1, Rgb background)
{
    // Row by row from the box's top left corner, with x1 and y1 left out: the pixel (x, y) is at
    // (y - y0) * (x1 - x0) + (x - x0). The helpers that index this vector below depend on that
    // order.
    std::vector<bool> out;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            out.push_back(r.pixel(x, y) != background);
    return out;
}

std::size_t count(const std::vector<bool>& v)
{
    std::size_t n = 0;
    for (bool b : v)
        n += b;
    return n;
}

// Counts the characters of a UTF-8 text by skipping continuation bytes, those of the form
// 10xxxxxx. The Arabic letter teh is the bytes D8 AA: D8 masks to C0 and counts, AA masks to 80
// and does not, so it makes one.
std::size_t code_points(const std::string& s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// The text goes into the JSON as it is, with no escaping, so it must not hold a double quote or a
// backslash.
std::string label_scene(const std::string& text, const std::string& align)
{
    return R"({"name": "main", "rect": [0, 0, 1080, 1920], "image": {"color": "#FFFFFF"},
        "children": [{"name": "t", "rect": [40, 200, 1000, 200],
                      "label": {"text": ")" +
           text + R"(", "size": 96, "color": "#000000", "align": ")" + align + R"("}}]})";
}

// The two kinds of position differ: leftmost and rightmost are x in the frame, both inked columns
// themselves, while ink starts at the box's corner, 40 further right. Both stay at -1 when nothing
// was drawn.
struct Drawn {
    std::vector<bool> ink;
    int leftmost = -1, rightmost = -1;
};

// The label drawn at full size; its box is x 40..1040, y 200..400.
Drawn draw_label(const std::string& text, const std::string& align)
{
    TestHost t;
    // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(t.load(label_scene(text, align))) << t.log_text();
    front::Renderer r(t.asset_dir(), 1080, 1920);
    EXPECT_TRUE(r.ok()) << r.error();
    r.draw(t.host());
    Drawn d;
    d.ink = ink(r, 40, 200, 1040, 400, white);
    // Goes column by column from the left: the first one with ink sets leftmost, and each later
    // one moves rightmost along. One inked pixel settles a column, hence the break.
    for (int x = 40; x < 1040; ++x)
        for (int y = 200; y < 400; ++y)
            if (r.pixel(x, y) != white) {
                if (d.leftmost < 0)
                    d.leftmost = x;
                d.rightmost = x;
                break;
            }
    return d;
}

struct ScriptCase {
    const char* name;
    const char* text;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

// Holds nothing of its own; it only carries the parameter to the tests.
class LabelScripts : public testing::TestWithParam<ScriptCase> {};

// Draws the text and then a row of missing-glyph boxes of the same length and alignment, and asks
// that the two look different. If the font lacked the script, both would be the same boxes and
// hardly a pixel would differ.
TEST_P(LabelScripts, AreDrawnAsGlyphsNotMissingGlyphBoxes)
{
    const std::string text = GetParam().text;
    const Drawn drawn = draw_label(text, "center");
    // As many code points the font has no glyph for: what a failed text looks like.
    std::string boxes;
    for (std::size_t i = 0; i < code_points(text); ++i)
        boxes += "\xEF\xBF\xBF"; // U+FFFF
    const Drawn missing = draw_label(boxes, "center");

    // These two checks have to come before the comparison. A text that drew nothing would differ
    // from the boxes in every box pixel, and so would pass.
    ASSERT_GT(count(drawn.ink), 500u) << "no ink for " << GetParam().name;
    ASSERT_GT(count(missing.ink), 500u) << "the missing-glyph render drew nothing to compare with";
    std::size_t differ = 0;
    // Both vectors cover the same box, so one index means the same pixel in each.
    for (std::size_t i = 0; i < drawn.ink.size(); ++i)
        differ += drawn.ink[i] != missing.ink[i];
    // The measure is the text's own ink: with 4000 inked pixels, more than 2000 must differ.
    EXPECT_GT(differ, count(drawn.ink) / 2) << GetParam().name << " looks like missing-glyph boxes";
}

// The last argument makes the case's name the end of the test's name, so each name has to be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Renderer, LabelScripts,
                         testing::Values(ScriptCase{"Arabic", "تثبيت الإضافة"}, ScriptCase{"Cyrillic", "Установить"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Renderer, ArabicTextStartsAtTheRightEdgeWhereLatinStartsAtTheLeft)
{
    // Both ask for "left", which here means the side where the text starts. For Arabic that is the
    // right end of the box, near x 1040.
    const Drawn arabic = draw_label("تثبيت", "left");
    const Drawn latin = draw_label("Install", "left");
    // An empty drawing leaves leftmost at -1, which would pass the check for less than 60, so ink
    // is required first.
    ASSERT_GE(arabic.leftmost, 0);
    ASSERT_GE(latin.leftmost, 0);
    EXPECT_LT(latin.leftmost, 60);
    EXPECT_GT(arabic.rightmost, 1000);
    EXPECT_GT(arabic.leftmost, 500) << "a short Arabic word sits at the right";
}

// Mean x of the ink in the lowest and in the highest ink row of the label.
struct InkEnds {
    // Positions here count from the box's left edge, 0 to 999, not from the frame's. The width is
    // the distance from the first inked column to the last, one less than the number of columns.
    double low_x = 0, high_x = 0, centre_x = 0;
    int width = 0;
};

// Finds the top and bottom rows that hold ink, then averages the x of the ink in each. That tells
// on which side the highest and the lowest marks of a word stand.
InkEnds ink_ends(const Drawn& d)
{
    // These must match the box draw_label reads, x 40 to 1040 and y 200 to 400; another width here
    // would mix up the rows.
    constexpr int box_w = 1000, box_h = 200;
    auto inked = [&d](int x, int y) {
        return d.ink[static_cast<std::size_t>(y) * box_w + static_cast<std::size_t>(x)];
    };
    // Rows are visited from top to bottom, so the first inked one stays as top and the last one
    // seen ends up as bottom.
    int top = -1, bottom = -1;
    for (int y = 0; y < box_h; ++y)
        for (int x = 0; x < box_w; ++x)
            if (inked(x, y)) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    auto mean_x = [&](int y) {
        double sum = 0;
        int n = 0;
        for (int x = 0; x < box_w; ++x)
            if (inked(x, y)) {
                sum += x;
                ++n;
            }
        return n ? sum / n : 0;
    };
    InkEnds e;
    // With no ink every field stays 0. The tests compare with strict less and greater, so a blank
    // label fails them.
    if (top < 0)
        return e;
    e.low_x = mean_x(bottom);
    e.high_x = mean_x(top);
    // Takes off the box's offset so that it can be compared with the two means: ink from 500 to
    // 580 in the frame has its middle at 540, which is 500 in the box.
    e.centre_x = (d.leftmost + d.rightmost) / 2.0 - 40;
    e.width = d.rightmost - d.leftmost;
    return e;
}

TEST(Renderer, ArabicIsLaidOutRightToLeftWithJoinedLetters)
{
    // Teh (two dots above) then beh (one dot below): read right to left, the
    // dot below is on the left and the dots above on the right.
    const InkEnds teh_beh = ink_ends(draw_label("تب", "center"));
    EXPECT_LT(teh_beh.low_x, teh_beh.centre_x) << "the second letter is not left of the first";
    EXPECT_GT(teh_beh.high_x, teh_beh.centre_x);

    // Joined letters take less room than the same letters kept apart.
    const InkEnds joined = ink_ends(draw_label("تثبيت", "center"));
    // U+200C between the letters forbids joining them while the letters themselves stay the same,
    // so each is drawn in its wider separate form.
    const InkEnds apart = ink_ends(draw_label("ت\u200Cث\u200Cب\u200Cي\u200Cت", "center"));
    // Asks for at least a tenth less: if the letters apart are 200 wide, the joined ones must be
    // under 180.
    EXPECT_LT(joined.width, apart.width * 9 / 10) << joined.width << " against " << apart.width;
}

// Ink per column from the leftmost inked one, `width` columns.
std::vector<int> ink_columns(const Drawn& d, int width)
{
    // The same box as in draw_label, on which the index into ink rests.
    constexpr int box_w = 1000, box_h = 200;
    std::vector<int> columns(static_cast<std::size_t>(width), 0);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < box_h; ++y) {
            // Turns a column counted from the first ink into one of the box. The drawing must hold
            // ink: with leftmost at -1 this would be negative and the index below would fall
            // outside the vector, so the caller checks that first. Columns past the box's right
            // edge stay 0.
            const int bx = d.leftmost - 40 + x;
            if (bx < box_w && d.ink[static_cast<std::size_t>(y) * box_w + static_cast<std::size_t>(bx)])
                ++columns[static_cast<std::size_t>(x)];
        }
    return columns;
}

TEST(Renderer, ANumberInArabicReadsLeftToRight)
{
    // "Closes in 15": the number stands left of the words, its digits in
    // their own order, drawn as the number alone is.
    const Drawn number = draw_label("15", "left");
    const Drawn arabic = draw_label("يُغلق بعد 15", "left");
    ASSERT_GE(number.leftmost, 0);
    ASSERT_GE(arabic.leftmost, 0);
    // Both ends are inked columns, hence the 1 added.
    const int width = number.rightmost - number.leftmost + 1;
    const auto alone = ink_columns(number, width);
    // Counted from the leftmost ink of the whole sentence, which is the number only if the number
    // stands left of the words. Digits in the wrong order, or a word in that place, would give
    // other columns.
    const auto inside = ink_columns(arabic, width);
    int differing = 0;
    // A column differs when its ink is more than 2 pixels off, which leaves room for small changes
    // in the smoothed edges.
    for (int x = 0; x < width; ++x)
        differing += std::abs(alone[static_cast<std::size_t>(x)] - inside[static_cast<std::size_t>(x)]) > 2;
    EXPECT_LT(differing, width / 10) << differing << " of " << width << " columns differ from \"15\" drawn alone";
}

TEST(Renderer, LongTextWrapsInsideItsBox)
{
    TestHost t;
    ASSERT_TRUE(t.load(R"({"name": "main", "rect": [0, 0, 1080, 1920], "image": {"color": "#FFFFFF"},
        "children": [{"name": "t", "rect": [100, 200, 400, 600],
                      "label": {"text": "one two three four five six seven eight nine ten", "size": 48,
                                "color": "#000000", "align": "left"}}]})"))
        << t.log_text();
    front::Renderer r(t.asset_dir(), 1080, 1920);
    r.draw(t.host());
    int rows_with_ink = 0;
    bool ink_outside = false;
    // Scans the whole frame, not just the box, so that text running out on any column is caught.
    // The box covers x 100 to 499.
    for (int y = 0; y < 1920; ++y) {
        bool row = false;
        for (int x = 0; x < 1080; ++x)
            if (r.pixel(x, y) != white) {
                row = true;
                ink_outside = ink_outside || x < 100 || x >= 500;
            }
        rows_with_ink += row;
    }
    EXPECT_FALSE(ink_outside);
    // One line at size 48 inks far fewer than 48 * 3 = 144 rows, so a text that was cut off
    // instead of wrapped fails here.
    EXPECT_GT(rows_with_ink, 48 * 3) << "several lines";
}

// A target of another shape than the app shows the canvas centred between
// bars: in the screen's own flat background, so that the phone shows one
// screen, and black behind a picture. Nothing of the scene outside the
// canvas reaches them.
TEST(Renderer, WideTargetShowsTheCanvasCentredBetweenBarsOfTheScreensBackground)
{
    // The third root is half-transparent red: over black it comes out as 0x80 in the canvas, and
    // since it is not an opaque flat colour the bars stay black.
    const struct {
        const char* root_image;
        Rgb inside, bars;
    } cases[] = {
        {R"({"color": "#FF0000"})", red, red},
        // A picture, here missing and so drawn in its flat colour.
        {R"({"picture": "ui/none.png", "color": "#FF0000"})", red, black},
        {R"({"color": "#FF000080"})", Rgb{0x80, 0x00, 0x00}, black},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root_image);
        TestHost t;
        ASSERT_TRUE(
            t.load(std::string(R"({"name": "main", "rect": [0, 0, 1080, 1920], "image": )") + c.root_image +
                   R"(, "children": [{"name": "off", "rect": [-500, 0, 400, 1920], "image": {"color": "#0000FF"}}]})"))
            << t.log_text();
        // The canvas fits at half size, 540 by 960, which leaves (1000 - 540) / 2 = 230 pixels for
        // each bar. The child called off then lies at pixels -20 to 180, across the left bar, so
        // pixel 10 would be blue if it were drawn there.
        front::Renderer r(t.asset_dir(), 1000, 960);
        r.draw(t.host());
        EXPECT_EQ(r.pixel(500, 480), c.inside);
        EXPECT_EQ(r.pixel(10, 480), c.bars) << "nothing outside the canvas is drawn into the bars";
        EXPECT_EQ(r.pixel(990, 480), c.bars);
    }
}

// --- ad overlays

const char* ad_scene = R"({"name": "main", "rect": [0, 0, 1080, 1920], "image": {"color": "#FFFFFF"},
    "components": [
      {"type": "Tarnowick::Ads::ISController"},
      {"type": "Tarnowick::Ads::Controller",
       "fields": {"_ISController": "main", "backAds": "main/backAds", "s1": "main/s1", "s2": "main/s2"}}],
    "children": [
      {"name": "s1", "rect": [0, 0, 1080, 1920], "image": {"color": "#FF0000"}},
      {"name": "s2", "shown": false, "rect": [0, 0, 1080, 1920], "image": {"color": "#0000FF"}},
      {"name": "backAds", "shown": false}]})";

TEST(Renderer, BannerStripAppearsAtTheTopWhenStartUpEndsAt15SecondsAndNotBefore)
{
    TestHost t;
    ASSERT_TRUE(t.load(ad_scene)) << t.log_text();
    front::Renderer r(t.asset_dir(), half_w, half_h);
    const float strip_x = 1060, strip_y = 10;

    // Stops just short of the 15 seconds; the 0.2 more below takes the clock to 15.1.
    t.run(14.9);
    r.draw(t.host());
    EXPECT_EQ(at_canvas(r, strip_x, strip_y), red) << "no banner before the start-up ends";

    t.run(0.2);
    r.draw(t.host());
    EXPECT_EQ(at_canvas(r, strip_x, strip_y), view::ad_layout::banner_color);
    // The strip's height comes from the layout, so the check ten units below it follows if the
    // strip changes. Blue there also shows that s2 has taken the place of s1.
    const auto strip = view::ad_layout::banner(platform::BannerPosition::top);
    EXPECT_EQ(at_canvas(r, 540, strip.h + 10), blue) << "the main screen below the strip";
}

TEST(Renderer, FullScreenAdCoversTheSceneUntilTheNetworkReportsItClosed)
{
    TestHost t;
    ASSERT_TRUE(t.load(ad_scene)) << t.log_text();
    auto& ads = t.host().ads();
    t.run(9); // the start-up asked for an interstitial at 8 s
    ASSERT_TRUE(ads.is_interstitial_ready());
    ads.show_interstitial();
    // The ad's state is read only after the host has run some frames, both here and after the
    // close.
    t.frames(2);
    ASSERT_EQ(ads.showing(), host::ShowingAd::interstitial);

    front::Renderer r(t.asset_dir(), half_w, half_h);
    r.draw(t.host());
    EXPECT_EQ(at_canvas(r, 20, 400), view::ad_layout::fullscreen_color);
    const auto close = view::ad_layout::close_button();
    // Four units inside the button's corner; any colour but the ad's own will do.
    EXPECT_NE(at_canvas(r, close.x + 4, close.y + 4), view::ad_layout::fullscreen_color) << "a close button";

    ASSERT_TRUE(ads.close());
    t.frames(2);
    r.draw(t.host());
    // Only a little over 9 seconds have run, so the start-up screen s1 is still the one under the
    // ad.
    EXPECT_EQ(at_canvas(r, 20, 400), red);
}

// --- screenshots

TEST(Screenshot, WritesAPngOfTheRequestedSize)
{
    TestHost t;
    ASSERT_TRUE(t.load(R"({"name": "main", "rect": [0, 0, 1080, 1920], "image": {"color": "#FF0000"}})"));
    struct Case {
        std::optional<front::ScreenshotSize> size;
        std::uint32_t width, height;
    };
    // Without a size the picture has the canvas's full size. Both cases write to the same path, so
    // the second has to replace the first.
    for (const auto& c : {Case{std::nullopt, 1080, 1920}, Case{front::ScreenshotSize{540, 960}, 540, 960}}) {
        const std::string path = t.data_dir() + "/shot.png";
        const auto saved = c.size ? front::save_screenshot_at(t.host(), path, *c.size)
                                  : front::save_screenshot(t.host(), path);
        ASSERT_TRUE(saved) << saved.error();
        std::ifstream in(path, std::ios::binary);
        // A PNG starts with 8 signature bytes, then a chunk length and the name IHDR at 4 bytes
        // each, then the width at 16 and the height at 20. The string is filled with zeros, so a
        // file too short fails the checks below.
        std::string head(24, '\0');
        in.read(head.data(), 24);
        ASSERT_EQ(head.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        // PNG numbers have their highest byte first: 1920 is 00 00 07 80, so 7 * 256 + 128. Each
        // byte goes through uint8_t because a plain char may be signed, and 0x80 would then spread
        // ones over the upper bits.
        auto be32 = [&](std::size_t at) {
            return std::uint32_t(std::uint8_t(head[at])) << 24 | std::uint32_t(std::uint8_t(head[at + 1])) << 16 |
                   std::uint32_t(std::uint8_t(head[at + 2])) << 8 | std::uint32_t(std::uint8_t(head[at + 3]));
        };
        EXPECT_EQ(be32(16), c.width);
        EXPECT_EQ(be32(20), c.height);
    }
}

// The PNG is written for speed, never at the cost of a pixel: read back by a
// decoder of its own, it is the frame that was drawn, at the full size and at
// an odd one (rows of three-byte pixels that are not a multiple of four).
TEST(Screenshot, ThePngHoldsExactlyThePixelsDrawn)
{
    const AppStatics statics;
    TestHostOptions options;
    options.scenes_dir = std::string(ADDON_SOURCE_DIR) + "/scenes";
    TestHost t(options);
    // Copies the real assets into the host's own folder, which the renderer below reads from.
    std::filesystem::copy(ADDON_SOURCE_DIR "/assets", t.asset_dir(), std::filesystem::copy_options::recursive);
    ASSERT_TRUE(t.runtime().load_scene(2)) << t.log_text();
    t.run(16.0); // the main screen: pictures, shaded text, the banner strip

    struct Size {
        int width, height;
    };
    for (const auto size : {Size{1080, 1920}, Size{333, 591}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        front::Renderer r(t.asset_dir(), size.width, size.height);
        ASSERT_TRUE(r.ok()) << r.error();
        r.draw(t.host());
        const std::string path = t.data_dir() + "/shot.png";
        const auto saved = r.save_png(path);
        ASSERT_TRUE(saved) << saved.error();

        int width = 0, height = 0, channels = 0;
        // The 3 asks for RGB output whatever the file holds, while channels still reports what the
        // file itself has. That is why the check for alpha below means something.
        std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> decoded(
            stbi_load(path.c_str(), &width, &height, &channels, 3), &stbi_image_free);
        ASSERT_TRUE(decoded) << stbi_failure_reason();
        ASSERT_EQ(width, size.width);
        ASSERT_EQ(height, size.height);
        EXPECT_EQ(channels, 3) << "an opaque picture needs no alpha";

        std::size_t differing = 0, colours_seen = 0;
        std::string first;
        // One bit for each possible 24-bit colour, 2 MiB in all, so counting the distinct colours
        // takes one look-up for each pixel.
        std::vector<bool> seen(1u << 24);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const stbi_uc* p = decoded.get() + (static_cast<std::size_t>(y) * width + x) * 3;
                const Rgb read{p[0], p[1], p[2]};
                const Rgb drawn = r.pixel(x, y);
                const std::size_t key = std::size_t{drawn.r} << 16 | std::size_t{drawn.g} << 8 | drawn.b;
                if (!seen[key]) {
                    seen[key] = true;
                    ++colours_seen;
                }
                if (read.r == drawn.r && read.g == drawn.g && read.b == drawn.b)
                    continue;
                // Only the first difference is put into words; the rest are just counted.
                if (differing++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): drawn " + text_of(drawn) +
                            ", in the file " + text_of(read);
            }
        }
        EXPECT_EQ(differing, 0u) << "pixels that differ, the first at " << first;
        // A frame of a few flat colours would let a lossy writer pass.
        EXPECT_GT(colours_seen, 1000u);
    }
}

TEST(Screenshot, ReportsAFileThatCannotBeWritten)
{
    TestHost t;
    ASSERT_TRUE(t.load(R"({"name": "main", "rect": [0, 0, 1080, 1920]})"));
    // The folders do not exist and saving must not create them. The error has to name the file, so
    // that a message read on its own says which picture was lost.
    const auto saved = front::save_screenshot(t.host(), t.data_dir() + "/no/such/folder/shot.png");
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().find("shot.png"), std::string::npos) << saved.error();
}

} // namespace
