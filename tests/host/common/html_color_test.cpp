/*
 * Checks that HTML colour text becomes four floats from 0 to 1, and that anything malformed gives
 * no value. One table lists accepted forms with their channels as bytes, which are divided by 255
 * for the comparison; the other lists refused texts.
 */
#include "host/common/html_color.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlColor, ParsesEveryHexFormAndTheBasicNames)
{
    struct Case {
        const char* text;
        int r, g, b, a;
    };
    // A short form doubles each digit: in "#F0A8" the A becomes AA, which is 170, and the 8
    // becomes 88, which is 136. Without alpha digits the colour is opaque.
    const Case cases[] = {
        {"#163BAE", 0x16, 0x3b, 0xae, 255},
        {"#163bae", 0x16, 0x3b, 0xae, 255},
        {"#163BAE80", 0x16, 0x3b, 0xae, 0x80},
        {"#f0a", 255, 0, 170, 255},
        {"#F0A8", 255, 0, 170, 136},
        {"#000", 0, 0, 0, 255},
        {"red", 255, 0, 0, 255},
        {"RED", 255, 0, 0, 255},
        {"darkblue", 0, 0, 160, 255},
        {"lightblue", 173, 216, 230, 255},
        {"grey", 128, 128, 128, 255},
        {"gray", 128, 128, 128, 255},
        {"orange", 255, 165, 0, 255},
        {"brown", 165, 42, 42, 255},
        {"green", 0, 128, 0, 255},
        {"aqua", 0, 255, 255, 255},
        {"magenta", 255, 0, 255, 255},
        {"navy", 0, 0, 128, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto color = host::parse_html_color(c.text);
        ASSERT_TRUE(color.has_value());
        EXPECT_FLOAT_EQ(color->r, c.r / 255.f);
        EXPECT_FLOAT_EQ(color->g, c.g / 255.f);
        EXPECT_FLOAT_EQ(color->b, c.b / 255.f);
        EXPECT_FLOAT_EQ(color->a, c.a / 255.f);
    }
}

TEST(HtmlColor, RefusesAnythingElse)
{
    // "#+1+2+3" and "#-12345" have six characters after the hash, a valid length, so only a check
    // of each digit refuses them.
    for (const char* text : {"", "#", "#12", "#12345", "#1234567", "#123456789", "#GGGGGG", "163BAE", " #163BAE",
                             "#163BAE ", "redd", "rgb(1,2,3)", "#+1+2+3", "pink", "#-12345"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(host::parse_html_color(text).has_value());
    }
}

} // namespace
