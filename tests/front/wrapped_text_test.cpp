// A wrapped text is drawn pixel for pixel as the font library's own wrapped
// drawing draws it: every line cut at the same character, placed and
// aligned the same, for short and long texts, both directions, line breaks,
// blanks, words wider than the line and broken UTF-8.
#include "front/wrapped_text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The test is skipped rather than failed when this file is absent, so a run on a machine without
// the font compares nothing.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Pairs TTF_Init with TTF_Quit, and quits only when the start succeeded. The test declares it
// ahead of every Font, so all fonts are closed before the library shuts down.
struct FontLibrary {
    FontLibrary() { started = TTF_Init() == 0; }
    ~FontLibrary()
    {
        if (started)
            TTF_Quit();
    }
    bool started = false;
};

// Owns one open font of a fixed pixel size. Script and direction are settings of the font itself,
// so they are made once here and hold for every text drawn with it. The pointer is null when
// opening fails, and the test asserts on it before use.
struct Font {
    Font(int pixels, bool right_to_left) : font(TTF_OpenFont(kFont, pixels))
    {
        if (font && right_to_left) {
            TTF_SetFontScriptName(font, "Arab");
            TTF_SetFontDirection(font, TTF_DIRECTION_RTL);
        }
    }
    ~Font()
    {
        if (font)
            TTF_CloseFont(font);
    }
    TTF_Font* font;
};

// Owns a rendered surface, which may be null: SDL_FreeSurface takes null, so a text that draws
// nothing needs no special case.
struct Surface {
    explicit Surface(SDL_Surface* s) : surface(s) {}
    ~Surface() { SDL_FreeSurface(surface); }
    SDL_Surface* surface;
};

// Empty when the two are the same, else where they first differ.
std::string difference(const SDL_Surface* want, const SDL_Surface* got)
{
    // With at least one of the two null, equal pointers mean that both are, and two renderers that
    // both draw nothing agree.
    if (!want || !got)
        return want == got ? "" : std::string(want ? "nothing drawn" : "drawn where the library draws nothing");
    if (want->w != got->w || want->h != got->h)
        return "size " + std::to_string(got->w) + "x" + std::to_string(got->h) + ", not " + std::to_string(want->w) +
               "x" + std::to_string(want->h);
    for (int y = 0; y < want->h; ++y) {
        // Rows are found by each surface's own pitch, since the padding after a row may differ.
        // Only width times four bytes are compared, which relies on the 32-bit pixels that blended
        // drawing produces.
        const auto* a = static_cast<const Uint8*>(want->pixels) + y * want->pitch;
        const auto* b = static_cast<const Uint8*>(got->pixels) + y * got->pitch;
        if (std::memcmp(a, b, static_cast<std::size_t>(want->w) * 4) != 0)
            return "row " + std::to_string(y) + " differs";
    }
    return "";
}

// Joins count words with single blanks, going round the list as often as needed; the list must not
// be empty, as the index is taken modulo its size. With 1500 words from a list of nine, the last
// index is 1499 % 9 = 5.
std::string words(int count, const std::vector<std::string>& from)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? " " : "") + from[static_cast<std::size_t>(i) % from.size()];
    return text;
}

struct WrapCase {
    std::string what;
    std::string text;
    std::vector<int> pixels;
    // Line widths in pixels; 0 breaks lines only at line breaks in the text.
    std::vector<int> wraps;
};

TEST(WrappedText, DrawsEveryTextPixelForPixelAsTheFontLibraryWrapsIt)
{
    if (!std::filesystem::exists(kFont))
        GTEST_SKIP() << "no font at " << kFont;
    const FontLibrary library;
    ASSERT_TRUE(library.started) << TTF_GetError();
    const std::string arabic = "مرحبا بك في عالم الإضافات والمظاهر للعبة البناء";
    // A hex escape in a literal takes in every hex digit that follows it, so the character after
    // each one here is no such digit. In the broken text, C3 lacks its second byte, E2 82 its
    // third, and FF and FE occur nowhere in UTF-8.
    const std::vector<WrapCase> cases = {
        {"a title", " Dynamic Lighting", {12, 30}, {0, 1, 40, 300}},
        {"a sentence",
         "Light up every cave you walk into, with torches that glow as you carry them.",
         {12, 30},
         {0, 1, 40, 300}},
        {"line breaks", "two\nlines\n\nand a blank one\n", {12, 30}, {0, 40, 300}},
        {"carriage returns", "windows\r\nline ends\rand a lone one", {30}, {0, 300}},
        {"tabs and runs of blanks", "\ttabbed  and   spaced    words  ", {30}, {0, 40, 300}},
        {"a word wider than the line",
         "averyveryverylongwordthatcannotfitonanyline and more words after it",
         {30},
         {1, 40, 300}},
        {"byte order marks", "\xEF\xBB\xBFmarked \xEF\xBB\xBF text", {30}, {0, 300}},
        {"broken UTF-8", "bad \xC3 utf \xFF\xFE eight \xE2\x82 end", {30}, {0, 40, 300}},
        {"Arabic", arabic, {12, 30}, {0, 40, 300}},
        {"a long text",
         words(1'500, {"blocks", "and", "a", "torch", "light", "the", "cave", "tonight,", "fine"}),
         {30},
         {500}},
        {"a long Arabic text", words(400, {"مرحبا", "بك", "في", "عالم", "الإضافات"}), {30}, {500}},
    };
    const SDL_Color colour{0x16, 0x3B, 0xAE, 255};
    for (const auto& c : cases) {
        for (const bool right_to_left : {false, true}) {
            for (const int pixels : c.pixels) {
                Font font(pixels, right_to_left);
                ASSERT_NE(font.font, nullptr) << TTF_GetError();
                for (const int wrap : c.wraps) {
                    for (const int align :
                         {TTF_WRAPPED_ALIGN_LEFT, TTF_WRAPPED_ALIGN_CENTER, TTF_WRAPPED_ALIGN_RIGHT}) {
                        SCOPED_TRACE(c.what + (right_to_left ? ", right to left" : "") + ", " + std::to_string(pixels) +
                                     " px, wrapped at " + std::to_string(wrap) + ", alignment " +
                                     std::to_string(align));
                        // Alignment is not passed to render_wrapped, so it can reach both
                        // renderers only through the font. It has to be set before either of them
                        // draws.
                        TTF_SetFontWrappedAlign(font.font, align);
                        const Surface want(TTF_RenderUTF8_Blended_Wrapped(font.font, c.text.c_str(), colour,
                                                                          static_cast<Uint32>(wrap)));
                        const Surface got(front::render_wrapped(font.font, c.text, colour, wrap, right_to_left));
                        EXPECT_EQ(difference(want.surface, got.surface), "");
                    }
                }
            }
        }
    }
}

} // namespace
