/*
 * Turns the text of a script into a list of typed commands, or into one message about its first
 * bad line. parse_script cuts the text at newlines and hands each line to parse_script_line, which
 * drops the comment, reads the command name through a Cursor and then the arguments that command
 * takes; parse_expect does the same for what follows `expect`. The Cursor only moves forward, so
 * arguments are read in the order written. A branch that succeeds has either taken the whole rest
 * of the line or checked that nothing is left over.
 */
#include "cli/script.h"

#include "front/layout.h"
#include "platform/app_info.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace cli {
namespace {

// A fixed set, so the result does not depend on the locale. `\r` is in it, which lets trim drop
// the line ends of a CRLF file.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The line up to its comment: the first `#` that is not inside a quoted string.
std::string_view without_comment(std::string_view line)
{
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            // An escaped character is skipped together with its backslash, so in `expect log
            // "a\"#b"` the inner quote does not close the text and the `#` stays part of it.
            if (c == '\\' && i + 1 < line.size())
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '#') {
            return line.substr(0, i);
        }
    }
    // A line whose quote is never closed comes back whole, `#` included.
    return line;
}

// Reads the words of one command line after its command name.
class Cursor {
public:
    // Keeps a view, not a copy: the line must outlive the cursor.
    explicit Cursor(std::string_view text) : m_text(text) {}

    void skip_blanks()
    {
        while (m_pos < m_text.size() && is_blank(m_text[m_pos]))
            ++m_pos;
    }
    bool at_end()
    {
        skip_blanks();
        return m_pos >= m_text.size();
    }
    // A bare word, or a quoted string when it starts with a quote.
    bool word(std::string& out, std::string& error)
    {
        skip_blanks();
        if (m_pos >= m_text.size()) {
            error = "missing argument";
            return false;
        }
        if (m_text[m_pos] == '"')
            return quoted(out, error);
        // Only a leading quote is special. A bare word runs to the next blank, so `a"b c"` gives
        // the word `a"b` and leaves `c"` for the next read.
        std::size_t start = m_pos;
        while (m_pos < m_text.size() && !is_blank(m_text[m_pos]))
            ++m_pos;
        out = std::string(m_text.substr(start, m_pos - start));
        return true;
    }
    bool quoted(std::string& out, std::string& error)
    {
        skip_blanks();
        if (m_pos >= m_text.size() || m_text[m_pos] != '"') {
            error = "expected a quoted text (\"...\")";
            return false;
        }
        // On success m_pos lands just after the closing quote; on failure parse_quoted leaves it
        // where it was, in front of the opening one.
        return parse_quoted(m_text, m_pos, out, error);
    }
    // Everything left, blanks at both ends removed (file names may hold blanks).
    std::string rest()
    {
        skip_blanks();
        auto r = trim(m_text.substr(m_pos));
        // Marks the line as used up, so no end() check is needed after rest().
        m_pos = m_text.size();
        return std::string(r);
    }
    bool end(std::string& error)
    {
        if (at_end())
            return true;
        error = "unexpected text after the command: " + std::string(trim(m_text.substr(m_pos)));
        return false;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// The whole word must be a number in range for T: `5s` stops before its end, 3000000000 overflows
// a 32-bit int, and a leading `+` is not accepted by from_chars. For floating types it does accept
// `inf` and `nan`, which is why callers also test std::isfinite.
template <class T>
bool number(std::string_view word, T& out)
{
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size();
}

// Reads what follows `expect`. Where word() fails, its general message is replaced by one naming
// the missing argument; messages from quoted() and end() are passed on as they are.
bool parse_expect(Cursor& in, ScriptCommand& c, std::string& error)
{
    std::string what;
    if (!in.word(what, error)) {
        error = "expect what? (shown, hidden, text, scene, file, log, host)";
        return false;
    }
    if (what == "shown" || what == "hidden") {
        c.kind = what == "shown" ? CommandKind::expect_shown : CommandKind::expect_hidden;
        if (!in.word(c.path, error)) {
            error = "expect " + what + " needs a node path";
            return false;
        }
        return in.end(error);
    }
    if (what == "text") {
        c.kind = CommandKind::expect_text;
        if (!in.word(c.path, error)) {
            error = "expect text needs a node path and a quoted text";
            return false;
        }
        if (!in.quoted(c.text, error))
            return false;
        return in.end(error);
    }
    if (what == "scene") {
        c.kind = CommandKind::expect_scene;
        std::string n;
        // Shares `count` with `frames`; the kind tells which meaning it has.
        if (!in.word(n, error) || !number(n, c.count) || c.count < 0) {
            error = "expect scene needs a scene index";
            return false;
        }
        return in.end(error);
    }
    if (what == "file") {
        c.kind = CommandKind::expect_file;
        // The name is everything left on the line, so it may hold blanks without quotes; a quote
        // would count as part of the name and fail the prefix test.
        std::string name = in.rest();
        constexpr std::string_view data = "data/", gallery = "gallery/";
        if (name.rfind(data, 0) == 0) {
            c.root = FileRoot::data;
            c.path = name.substr(data.size());
        } else if (name.rfind(gallery, 0) == 0) {
            c.root = FileRoot::gallery;
            c.path = name.substr(gallery.size());
            // The first slash must have text on both sides. `gallery/Skins/a.png` leaves
            // `Skins/a.png`, with the slash at 5, and passes; `gallery/a.png`, `gallery//a.png`
            // and `gallery/Skins/` are refused.
            auto slash = c.path.find('/');
            if (slash == std::string::npos || slash == 0 || slash + 1 == c.path.size()) {
                error = "expect file gallery/ALBUM/NAME needs an album and a name";
                return false;
            }
        } else {
            error = "expect file needs data/NAME or gallery/ALBUM/NAME";
            return false;
        }
        // Reached with an empty path only for a bare `data/`, as the slash test has already
        // refused a bare `gallery/`.
        if (c.path.empty()) {
            error = "expect file needs a file name";
            return false;
        }
        return true;
    }
    if (what == "log") {
        c.kind = CommandKind::expect_log;
        if (!in.quoted(c.text, error))
            return false;
        return in.end(error);
    }
    if (what == "host") {
        c.kind = CommandKind::expect_host;
        if (!in.word(c.event, error)) {
            error = "expect host needs an event kind";
            return false;
        }
        if (in.at_end())
            return true;
        // Tells `expect host KIND ""`, an empty value, from `expect host KIND`, no value at all;
        // `text` is empty in both.
        c.has_value = true;
        if (!in.quoted(c.text, error))
            return false;
        return in.end(error);
    }
    error = "unknown expectation: expect " + what;
    return false;
}

} // namespace

bool parse_quoted(std::string_view text, std::size_t& pos, std::string& out, std::string& error)
{
    out.clear();
    // Starts past the opening quote without testing for it; callers make sure it is there. `pos`
    // moves only on success, while `out` may hold part of the text after a failure. For the six
    // characters `"a\"b"` from pos 0, `out` becomes `a"b` and pos 6.
    std::size_t i = pos + 1;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            pos = i + 1;
            return true;
        }
        if (c == '\\') {
            // A backslash as the last character has nothing to escape, so the text counts as
            // unclosed.
            if (i + 1 >= text.size())
                break;
            char next = text[++i];
            if (next != '"' && next != '\\') {
                error = std::string("unknown escape \\") + next + " in a quoted text (only \\\" and \\\\)";
                return false;
            }
            out += next;
            continue;
        }
        out += c;
    }
    error = "the quoted text is not closed";
    return false;
}

bool parse_script_line(std::string_view line, ScriptCommand& c, bool& is_command, std::string& error)
{
    error.clear();
    auto body = trim(without_comment(line));
    is_command = !body.empty();
    // A blank line is a success that leaves `c` as it was; callers must look at is_command before
    // using it.
    if (!is_command)
        return true;
    // Clears what an earlier line may have left, since each branch sets only its own fields.
    c = ScriptCommand{};
    c.source = std::string(body);
    Cursor in(body);
    std::string name;
    // The body is not empty, so this fails only on a badly quoted name. The cursor then stays in
    // front of it, and whichever branch follows meets the same text again and refuses the line.
    in.word(name, error);

    if (name == "wait") {
        c.kind = CommandKind::wait;
        std::string s;
        if (!in.word(s, error) || !number(s, c.seconds) || !std::isfinite(c.seconds) || c.seconds < 0) {
            error = "wait needs a number of seconds (0 or more)";
            return false;
        }
        return in.end(error);
    }
    if (name == "frames") {
        c.kind = CommandKind::frames;
        std::string n;
        if (!in.word(n, error) || !number(n, c.count) || c.count < 0) {
            error = "frames needs a number of frames (0 or more)";
            return false;
        }
        return in.end(error);
    }
    if (name == "click") {
        c.kind = CommandKind::click;
        if (!in.word(c.path, error)) {
            error = "click needs a node path";
            return false;
        }
        return in.end(error);
    }
    if (name == "tap") {
        // Without arguments this is a plain tap; anything further makes it tap_at, which needs
        // both coordinates.
        c.kind = CommandKind::tap;
        if (in.at_end())
            return true;
        c.kind = CommandKind::tap_at;
        std::string x, y;
        if (!in.word(x, error) || !in.word(y, error) || !number(x, c.x) || !number(y, c.y) || !std::isfinite(c.x) ||
            !std::isfinite(c.y)) {
            error = "tap needs nothing, or a point X Y in canvas units";
            return false;
        }
        // The far edges are outside: x may be 0 but not canvas_width, y 0 but not canvas_height.
        if (!(c.x >= 0 && c.x < front::canvas_width && c.y >= 0 && c.y < front::canvas_height)) {
            error = "tap X Y needs a point on the 1080 x 1920 canvas";
            return false;
        }
        return in.end(error);
    }
    if (name == "back" || name == "pause" || name == "resume" || name == "dump") {
        c.kind = name == "back"    ? CommandKind::back
                 : name == "pause" ? CommandKind::pause
                 : name == "resume" ? CommandKind::resume
                                    : CommandKind::dump;
        return in.end(error);
    }
    if (name == "drag") {
        c.kind = CommandKind::drag;
        std::string dy;
        // Either sign is allowed, as is 0.
        if (!in.word(c.path, error) || !in.word(dy, error) || !number(dy, c.dy) || !std::isfinite(c.dy)) {
            error = "drag needs a node path and a vertical movement";
            return false;
        }
        return in.end(error);
    }
    if (name == "language") {
        c.kind = CommandKind::language;
        if (!in.word(c.text, error)) {
            error = "language needs a language code";
            return false;
        }
        // language_from_code answers `unknown` for a code it does not recognise, so the literal
        // word `unknown` has to be let through first to remain usable in a script.
        if (c.text != "unknown" && platform::language_from_code(c.text) == platform::SystemLanguage::unknown) {
            error = "not a known language code: " + c.text;
            return false;
        }
        return in.end(error);
    }
    if (name == "ad") {
        c.kind = CommandKind::ad;
        std::string action;
        // The result can be ignored: with no word, `action` stays empty and ends in the last
        // branch below.
        in.word(action, error);
        if (action == "close")
            c.ad = AdAction::close;
        else if (action == "finish")
            c.ad = AdAction::finish;
        else if (action == "fail")
            c.ad = AdAction::fail;
        else {
            error = "ad needs close, finish or fail";
            return false;
        }
        return in.end(error);
    }
    if (name == "screenshot") {
        c.kind = CommandKind::screenshot;
        if (in.at_end()) {
            error = "screenshot needs a file name";
            return false;
        }
        std::string file = in.rest();
        // Unquoted, the name is the rest of the line, blanks included. Quotes are needed for a
        // name holding `#`, which would otherwise start a comment, and then only blanks may follow
        // the closing one.
        if (!file.empty() && file.front() == '"') {
            std::size_t pos = 0;
            if (!parse_quoted(file, pos, c.path, error))
                return false;
            if (!trim(std::string_view(file).substr(pos)).empty()) {
                error = "unexpected text after the file name";
                return false;
            }
        } else {
            c.path = file;
        }
        return true;
    }
    if (name == "expect")
        return parse_expect(in, c, error);

    error = "unknown command: " + name;
    return false;
}

bool parse_script(std::string_view text, const std::string& file, Script& script, std::string& error)
{
    script.file = file;
    script.commands.clear();
    int number_of_line = 0;
    std::size_t start = 0;
    // `<=` gives the empty line after a final newline, and an empty text, one pass too; substr at
    // exactly size() is valid and yields an empty view.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Counts blank and comment lines as well, so the number matches the line in the file.
        ++number_of_line;
        ScriptCommand command;
        bool is_command = false;
        std::string why;
        if (!parse_script_line(line, command, is_command, why)) {
            // Commands before the bad line are still in `script`, so its contents mean nothing
            // unless true is returned.
            error = file + ":" + std::to_string(number_of_line) + ": " + why;
            return false;
        }
        if (is_command) {
            command.line = number_of_line;
            script.commands.push_back(std::move(command));
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return true;
}

} // namespace cli
