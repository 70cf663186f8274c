/*
 * Rewrites control characters as visible escapes in one left-to-right pass, so a text stays on one
 * line.
 */
#include "platform/console_text.h"

#include <array>

namespace platform {
namespace {

bool is_c0_or_delete(unsigned char c) { return c < 0x20 || c == 0x7f; }

// A C1 control in UTF-8 is 0xC2 followed by 0x80-0x9F.
bool is_c1_at(std::string_view text, std::size_t i)
{
    // 0xC2 also leads printable characters (C2 A9 is U+00A9), so the second byte decides; a 0xC2
    // that ends the text is kept.
    return static_cast<unsigned char>(text[i]) == 0xc2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9f;
}

void append_escape(std::string& out, unsigned code)
{
    switch (code) {
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
    }
    static constexpr std::array<char, 16> hex{'0', '1', '2', '3', '4', '5', '6', '7',
                                              '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    // Two hex digits suffice because both callers pass a single byte: 0x1b gives 1 and b.
    out += "\\u00";
    out += hex[(code >> 4) & 0xf];
    out += hex[code & 0xf];
}

} // namespace

std::string escape_control(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (is_c0_or_delete(c)) {
            append_escape(out, c);
        } else if (is_c1_at(text, i)) {
            append_escape(out, static_cast<unsigned char>(text[i + 1]));
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace platform
