// A text drawn wrapped at a width, in lines cut and placed exactly as the
// font library's own wrapped drawing cuts and places them, in time that
// grows with the text's length: the library measures the whole rest of the
// text for every line, which made a long label take seconds.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include <SDL_ttf.h>

namespace front {

// The lines of `text` wrapped at `wrap` pixels (0: only at line breaks),
// as byte ranges [begin, end) of it. A font laid out right to left is
// measured as the library measures it: from the text's end.
std::vector<std::pair<std::size_t, std::size_t>> wrapped_lines(TTF_Font* font, std::string_view text, int wrap,
                                                               bool right_to_left);

// The text in `color` on a transparent ARGB8888 surface, its lines aligned
// as the font's wrapped alignment says; null when it has no width, as the
// library's. The caller frees it.
SDL_Surface* render_wrapped(TTF_Font* font, std::string_view text, SDL_Color color, int wrap, bool right_to_left);

} // namespace front
