#include "front/wrapped_text.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace front {
namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

// One character of UTF-8 as the font library reads it while it wraps: a bad
// sequence is U+FFFD, and `inc` bytes of it are used up.
std::uint32_t next_char(const unsigned char* p, std::size_t length, std::size_t& inc)
{
    constexpr std::uint32_t unknown = 0xFFFD;
    std::uint32_t ch = unknown;
    std::size_t left = 0;
    const std::size_t start = length;
    if (p[0] >= 0xFC) {
        if ((p[0] & 0xFE) == 0xFC) {
            ch = p[0] & 0x01u;
            left = 5;
        }
    } else if (p[0] >= 0xF8) {
        if ((p[0] & 0xFC) == 0xF8) {
            ch = p[0] & 0x03u;
            left = 4;
        }
    } else if (p[0] >= 0xF0) {
        if ((p[0] & 0xF8) == 0xF0) {
            ch = p[0] & 0x07u;
            left = 3;
        }
    } else if (p[0] >= 0xE0) {
        if ((p[0] & 0xF0) == 0xE0) {
            ch = p[0] & 0x0Fu;
            left = 2;
        }
    } else if (p[0] >= 0xC0) {
        if ((p[0] & 0xE0) == 0xC0) {
            ch = p[0] & 0x1Fu;
            left = 1;
        }
    } else if ((p[0] & 0x80) == 0) {
        ch = p[0];
    }
    --length;
    while (left > 0 && length > 0) {
        ++p;
        if ((p[0] & 0xC0) != 0x80) {
            ch = unknown;
            break;
        }
        ch = (ch << 6) | (p[0] & 0x3Fu);
        --length;
        --left;
    }
    if (left > 0 || (ch >= 0xD800 && ch <= 0xDFFF) || ch == 0xFFFE || ch == 0xFFFF || ch > 0x10FFFF)
        ch = unknown;
    inc = start - length;
    return ch;
}

// What the library's measure of the whole rest of the text says fits on a
// line, found by measuring only a part of it: the part where the line
// ends, with ample text beyond, which the measure never reaches. Left to
// right that is the rest's start; right to left the library counts the
// glyphs from the left of the laid-out rest, which is the text's end, the
// same for every line.
class LineMeasure {
public:
    LineMeasure(TTF_Font* font, std::string_view text, int wrap, bool right_to_left)
        : m_font(font), m_text(text), m_wrap(wrap), m_right_to_left(right_to_left)
    {
    }

    // Characters that fit from `pos`, or -1 when the library fails.
    int operator()(std::size_t pos)
    {
        const std::size_t n = m_text.size();
        if (m_right_to_left && m_tail != none && pos <= m_tail)
            return m_tail_count;
        for (std::size_t part = first_part;; part *= 2) {
            if (n - pos <= part)
                return measure(pos, n);
            if (!m_right_to_left) {
                const std::size_t end = boundary(pos + part);
                if (end >= n)
                    return measure(pos, n);
                const int count = measure(pos, end);
                if (count < 0 || reaches_short_of(count, pos, end))
                    return count;
            } else {
                const std::size_t begin = boundary(n - part);
                if (begin <= pos)
                    return measure(pos, n);
                const int count = measure(begin, n);
                if (count < 0 || reaches_short_of(count, begin, n)) {
                    m_tail = begin;
                    m_tail_count = count;
                    return count;
                }
            }
        }
    }

private:
    static constexpr std::size_t first_part = 256;

    // The start of the character at or after `i`.
    std::size_t boundary(std::size_t i) const
    {
        while (i < m_text.size() && (static_cast<unsigned char>(m_text[i]) & 0xC0) == 0x80)
            ++i;
        return i;
    }

    // Whether a count of glyphs leaves ample characters of the part unread:
    // a glyph may stand for a few characters (a ligature), and its shape
    // for those a few further on.
    bool reaches_short_of(int count, std::size_t begin, std::size_t end) const
    {
        std::size_t characters = 0;
        for (std::size_t i = begin; i < end; ++i)
            characters += (static_cast<unsigned char>(m_text[i]) & 0xC0) != 0x80;
        return 4 * static_cast<std::size_t>(count) + 32 < characters;
    }

    int measure(std::size_t begin, std::size_t end) const
    {
        const std::string part(m_text.substr(begin, end - begin));
        int extent = 0, count = 0;
        if (TTF_MeasureUTF8(m_font, part.c_str(), m_wrap, &extent, &count) < 0)
            return -1;
        return count;
    }

    TTF_Font* m_font;
    std::string_view m_text;
    int m_wrap;
    bool m_right_to_left;
    std::size_t m_tail = none; // right to left: the measured end part's start
    int m_tail_count = 0;
};

// As the library's C text: up to its first NUL.
std::string_view c_text(std::string_view text) { return text.substr(0, text.find('\0')); }

} // namespace

std::vector<std::pair<std::size_t, std::size_t>> wrapped_lines(TTF_Font* font, std::string_view text, int wrap,
                                                               bool right_to_left)
{
    text = c_text(text);
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    if (text.empty()) {
        lines.emplace_back(0, 0);
        return lines;
    }
    LineMeasure measure(font, text, wrap, right_to_left);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t pos = 0;
    std::size_t remaining = text.size();
    // A line ends where the next begins, or at the line break that ended it.
    std::vector<std::size_t> cut_at;
    do {
        lines.emplace_back(pos, text.size());
        cut_at.push_back(none);
        int max_count = 0;
        if (wrap != 0) {
            max_count = measure(pos);
            if (max_count < 0)
                return {};
            max_count = std::max(max_count, 1);
        }
        int char_count = 0;
        std::size_t save = none;
        std::size_t save_remaining = 0;
        while (remaining > 0) {
            std::size_t inc = 0;
            const std::uint32_t c = next_char(bytes + pos, remaining, inc);
            pos += inc;
            remaining -= inc;
            if (c == 0xFEFF || c == 0xFFFE) // byte order marks count for nothing
                continue;
            ++char_count;
            const bool delimiter = wrap > 0 ? c == ' ' || c == '\t' || c == '\r' || c == '\n' : c == '\n';
            if (delimiter) {
                save = pos;
                save_remaining = remaining;
                if (c == '\n' || c == '\r') {
                    cut_at.back() = pos - 1;
                    break;
                }
            }
            if (char_count == max_count)
                break;
        }
        // Cut after the last blank or line break, else within the word.
        if (save != none && remaining) {
            pos = save;
            remaining = save_remaining;
        }
    } while (remaining > 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (cut_at[i] != none)
            lines[i].second = cut_at[i];
        else if (i + 1 < lines.size())
            lines[i].second = lines[i + 1].first;
    }
    return lines;
}

SDL_Surface* render_wrapped(TTF_Font* font, std::string_view text, SDL_Color color, int wrap, bool right_to_left)
{
    text = c_text(text);
    const std::string whole(text);
    int width = 0, height = 0;
    if (TTF_SizeUTF8(font, whole.c_str(), &width, &height) < 0 || width == 0) {
        TTF_SetError("Text has zero width");
        return nullptr;
    }
    if (wrap < 0) {
        TTF_SetError("Invalid parameter 'wrapLength'");
        return nullptr;
    }
    const auto lines = wrapped_lines(font, text, wrap, right_to_left);
    if (lines.empty()) {
        TTF_SetError("Error measure text");
        return nullptr;
    }
    const auto line_text = [&](std::size_t i) {
        return std::string(text.substr(lines[i].first, lines[i].second - lines[i].first));
    };
    const int count = static_cast<int>(lines.size());
    const int lineskip = TTF_FontLineSkip(font);
    const int row_height = std::max(height, lineskip);
    const int align = TTF_GetFontWrappedAlign(font);
    if (wrap == 0) {
        if (count > 1) {
            width = 0;
            for (int i = 0; i < count; ++i) {
                int w = 0, h = 0;
                if (TTF_SizeUTF8(font, line_text(static_cast<std::size_t>(i)).c_str(), &w, &h) == 0)
                    width = std::max(w, width);
            }
        }
    } else if (count <= 1 && align == TTF_WRAPPED_ALIGN_LEFT) {
        // One line that was not cut is no wider than itself.
        width = std::min(wrap, width);
    } else {
        width = wrap;
    }
    // A picture past 2 GB is beyond the whole numbers its rows are found
    // with, here and in the drawing library.
    const std::int64_t tall = row_height + static_cast<std::int64_t>(lineskip) * (count - 1);
    if (tall * width * 4 > std::numeric_limits<int>::max()) {
        TTF_SetError("Text too large to draw");
        return nullptr;
    }
    height = static_cast<int>(tall);
    color.a = color.a ? color.a : SDL_ALPHA_OPAQUE;
    if (width == 0)
        return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out)
        return nullptr;
    // The text's colour everywhere, transparent; the glyphs add their cover.
    SDL_FillRect(out, nullptr, static_cast<Uint32>(color.r) << 16 | static_cast<Uint32>(color.g) << 8 | color.b);
    for (int i = 0; i < count; ++i) {
        const std::string line = line_text(static_cast<std::size_t>(i));
        if (line.empty())
            continue;
        SDL_Surface* drawn = TTF_RenderUTF8_Blended(font, line.c_str(), color);
        if (!drawn)
            continue; // no width: nothing shows on this line
        int x_offset = 0;
        if (align == TTF_WRAPPED_ALIGN_RIGHT)
            x_offset = width - drawn->w;
        else if (align == TTF_WRAPPED_ALIGN_CENTER)
            x_offset = width / 2 - drawn->w / 2;
        // Glyphs are merged as the library merges them into one picture: the
        // cover of each is or-ed in, whatever the lines overlap.
        const int top = i * lineskip;
        for (int y = std::max(0, -top); y < drawn->h && top + y < out->h; ++y) {
            const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(drawn->pixels) +
                                                               static_cast<std::ptrdiff_t>(y) * drawn->pitch);
            auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) +
                                                 static_cast<std::ptrdiff_t>(top + y) * out->pitch);
            for (int x = std::max(0, -x_offset); x < drawn->w && x_offset + x < out->w; ++x)
                to[x_offset + x] |= from[x];
        }
        SDL_FreeSurface(drawn);
    }
    return out;
}

} // namespace front
