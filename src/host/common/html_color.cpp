/*
 * Turns a colour text into four floats from 0 to 1, or into nothing when the text is malformed. A
 * text without a leading '#' can only be a name from the table; after a '#' the digits fill four
 * integer channels from 0 to 255, which are divided by 255 once at the end. Nothing is trimmed, so
 * a space before or after a colour makes it fail.
 */
#include "host/common/html_color.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace host {
namespace {

// Gives -1 for a character that is no hex digit; the caller tests for it before combining digits.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct NamedColor {
    std::string_view name;
    float r, g, b, a;
};

// The basic names the scenes use, with their usual HTML values.
constexpr std::array<NamedColor, 23> kNames{{
    {"red", 1, 0, 0, 1},
    {"cyan", 0, 1, 1, 1},
    {"blue", 0, 0, 1, 1},
    {"darkblue", 0, 0, 160.f / 255, 1},
    {"lightblue", 173.f / 255, 216.f / 255, 230.f / 255, 1},
    {"purple", 128.f / 255, 0, 128.f / 255, 1},
    {"yellow", 1, 1, 0, 1},
    {"lime", 0, 1, 0, 1},
    {"fuchsia", 1, 0, 1, 1},
    {"white", 1, 1, 1, 1},
    {"silver", 192.f / 255, 192.f / 255, 192.f / 255, 1},
    {"grey", 128.f / 255, 128.f / 255, 128.f / 255, 1},
    {"gray", 128.f / 255, 128.f / 255, 128.f / 255, 1},
    {"black", 0, 0, 0, 1},
    {"orange", 1, 165.f / 255, 0, 1},
    {"brown", 165.f / 255, 42.f / 255, 42.f / 255, 1},
    {"maroon", 128.f / 255, 0, 0, 1},
    {"green", 0, 128.f / 255, 0, 1},
    {"olive", 128.f / 255, 128.f / 255, 0, 1},
    {"navy", 0, 0, 128.f / 255, 1},
    {"teal", 0, 128.f / 255, 128.f / 255, 1},
    {"aqua", 0, 1, 1, 1},
    {"magenta", 1, 0, 1, 1},
}};

// Lowers only `a`, so `b` must be in lower case already, as the names in kNames are. The casts
// keep a negative char out of std::tolower, where it would be undefined.
bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i]))
            return false;
    return true;
}

} // namespace

std::optional<platform::Color> parse_html_color(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    if (text.front() != '#') {
        for (const auto& named : kNames)
            if (equal_ignoring_case(text, named.name))
                return platform::Color{named.r, named.g, named.b, named.a};
        return std::nullopt;
    }
    auto digits = text.substr(1);
    const std::size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8)
        return std::nullopt;
    // Alpha starts at 255, so the forms with three or six digits come out opaque.
    std::array<int, 4> channel{0, 0, 0, 255};
    const bool short_form = n == 3 || n == 4;
    const std::size_t channels = short_form ? n : n / 2;
    for (std::size_t i = 0; i < channels; ++i) {
        if (short_form) {
            int v = hex_digit(digits[i]);
            if (v < 0)
                return std::nullopt;
            // Times 17 repeats the digit: 'a' is 10 and gives 170, the same as "aa".
            channel[i] = v * 17;
        } else {
            int hi = hex_digit(digits[2 * i]), lo = hex_digit(digits[2 * i + 1]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            channel[i] = hi * 16 + lo;
        }
    }
    return platform::Color{channel[0] / 255.f, channel[1] / 255.f, channel[2] / 255.f, channel[3] / 255.f};
}

} // namespace host
