// Text from outside (paths, names, entries of an archive) made safe to print
// inside one console line: no control character of it can end the line or
// steer the terminal.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `text` with every control character (U+0000-U+001F, U+007F and, in UTF-8,
// U+0080-U+009F) written as the trace's JSON writes it: "\n", "\t", "\r",
// "\b", "\f", else "\u001b". Every other byte, a backslash included, is kept.
std::string escape_control(std::string_view text);

} // namespace platform
