/*
 * Turns script text into a list of commands and gives up at the first line it cannot read.
 * parse_script cuts the text into lines; parse_script_line drops the comment, reads the first word
 * and looks it up in the commands table, whose parser then takes the remaining words from the same
 * Cursor. An expect command repeats that lookup with its next word in a second table. Errors come
 * back up without a position, and parse_script puts the file and line number in front. Ranges and
 * fixed word lists are checked while parsing, so such a mistake is reported before a Script exists
 * to be played.
 */
#include "scripting/script.h"

#include "platform/app_info.h"
#include "view/layout.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace scripting {
namespace {

// Compares with fixed characters: std::isspace would depend on the locale and is undefined for
// negative char values, which the bytes of UTF-8 text can be.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The result is a view into the same storage as the argument, and is empty when the text is all
// blanks.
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
    // A quote counts wherever it stands, even inside a bare word, so after an unclosed one a later
    // # stays part of the line.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            // Steps over the escaped character, so that \" does not end the string: in "a\"#b" #
            // note, the cut comes at the second #.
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
    return line;
}

// Reads the words of one command line after its command name.
class Cursor {
public:
    // Keeps only a view, so the text must outlive the cursor.
    explicit Cursor(std::string_view text) : m_text(text) {}

    bool at_end()
    {
        skip_blanks();
        return m_pos >= m_text.size();
    }
    // A bare word, or a quoted string when it starts with a quote.
    platform::Result<std::string> word()
    {
        skip_blanks();
        if (m_pos >= m_text.size())
            return platform::error("missing argument");
        // A quoted word ends at its closing quote, not at a blank: "a"b reads as the two words a
        // and b.
        if (m_text[m_pos] == '"')
            return quoted();
        std::size_t start = m_pos;
        while (m_pos < m_text.size() && !is_blank(m_text[m_pos]))
            ++m_pos;
        return std::string(m_text.substr(start, m_pos - start));
    }
    // A word, or the command's own words for what it needs.
    platform::Result<std::string> word(std::string_view needs)
    {
        auto w = word();
        // Replaces whatever went wrong, an unclosed quote as well as a missing word, with the
        // command's own message.
        if (!w)
            return platform::error(std::string(needs));
        return w;
    }
    platform::Result<std::string> quoted()
    {
        skip_blanks();
        if (m_pos >= m_text.size() || m_text[m_pos] != '"')
            return platform::error("expected a quoted text (\"...\")");
        // Moves m_pos past the closing quote on success and leaves it at the opening one on
        // failure.
        return parse_quoted(m_text, m_pos);
    }
    // Everything left, blanks at both ends removed (file names may hold blanks).
    std::string rest()
    {
        skip_blanks();
        auto r = trim(m_text.substr(m_pos));
        // Marks the text as used up, so a following at_end() is true.
        m_pos = m_text.size();
        return std::string(r);
    }
    // Fails when words are left over, so that extra arguments are reported instead of ignored.
    platform::Status end()
    {
        if (at_end())
            return {};
        return platform::error("unexpected text after the command: " + std::string(trim(m_text.substr(m_pos))));
    }

private:
    void skip_blanks()
    {
        while (m_pos < m_text.size() && is_blank(m_text[m_pos]))
            ++m_pos;
    }

    std::string_view m_text;
    // Never goes beyond m_text.size(), which the substr calls rely on: they throw when the start
    // is past the end.
    std::size_t m_pos = 0;
};

// The whole word as a decimal number, or nothing. strtod rather than
// from_chars, which not every standard library has for floating point; what
// from_chars refuses (blanks, a sign of +, hexadecimal) is refused the same.
bool decimal(std::string_view word, double largest, double& out)
{
    // strtod would accept all of these. The x is searched for in the whole word because a sign may
    // come before it, as in -0x10.
    if (word.empty() || word.front() == '+' || is_blank(word.front()) ||
        word.find_first_of("xX") != std::string_view::npos)
        return false;
    // strtod needs a terminating zero, which a view does not promise.
    const std::string text(word);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno == ERANGE || end != text.c_str() + text.size())
        return false;
    // Keeps the caller's cast to a narrower type defined: 1e39 fits a double but not a float.
    // Infinity and NaN pass through, so callers have to refuse them by their own range tests.
    if (std::isfinite(value) && std::fabs(value) > largest)
        return false;
    out = value;
    return true;
}

// The whole word as a number of type T, or nothing.
template <class T>
std::optional<T> number(std::string_view word)
{
    T out{};
    if constexpr (std::is_floating_point_v<T>) {
        double value = 0;
        if (!decimal(word, static_cast<double>(std::numeric_limits<T>::max()), value))
            return std::nullopt;
        out = static_cast<T>(value);
    } else {
        // Stopping early counts as failure, so 12abc and 1.5 are no integers; a value too large
        // for T comes back as an error code.
        auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
        if (ec != std::errc() || end != word.data() + word.size())
            return std::nullopt;
    }
    return out;
}

using platform::Result;
using Parser = Result<Command> (*)(Cursor&);

// The last step of a command that takes nothing more.
template <class C>
Result<Command> ended(Cursor& in, C command)
{
    // Text left over returns the error from here, and the command is dropped.
    ADDON_TRY(in.end());
    return command;
}

// Gives each command without arguments a function of the Parser type, so the table can hold it
// like the others.
template <class C>
Result<Command> bare(Cursor& in)
{
    return ended(in, C{});
}

// What a number argument needs, its range, and the word given when there was one.
platform::Error out_of_range(std::string_view needs, std::string_view range, const Result<std::string>& word)
{
    // For "wait 5x" the message ends in ", not 5x"; with no word at all it ends after the range.
    return platform::error(std::string(needs) + " " + std::string(range) + (word ? ", not " + *word : ""));
}

Result<Command> wait(Cursor& in)
{
    constexpr std::string_view needs = "wait needs a number of seconds";
    static const std::string range = "from 0 to " + std::to_string(static_cast<int>(cmd::Wait::max_seconds));
    auto s = in.word();
    auto seconds = s ? number<double>(*s) : std::nullopt;
    // Written as a negated "inside the range" because comparisons with NaN are false: NaN fails
    // the inner test and is refused, as infinity is by the upper bound.
    if (!seconds || !(*seconds >= 0 && *seconds <= cmd::Wait::max_seconds))
        return out_of_range(needs, range, s);
    return ended(in, cmd::Wait{*seconds});
}

Result<Command> frames(Cursor& in)
{
    constexpr std::string_view needs = "frames needs a number of frames";
    static const std::string range = "from 0 to " + std::to_string(cmd::Frames::max_count);
    auto n = in.word();
    auto count = n ? number<int>(*n) : std::nullopt;
    if (!count || *count < 0 || *count > cmd::Frames::max_count)
        return out_of_range(needs, range, n);
    return ended(in, cmd::Frames{*count});
}

Result<Command> click(Cursor& in)
{
    auto path = ADDON_TRY(in.word("click needs a node path"));
    return ended(in, cmd::Click{std::move(path)});
}

Result<Command> tap(Cursor& in)
{
    // A tap without a point is a command of its own, so this must be settled before any word is
    // read.
    if (in.at_end())
        return cmd::Tap{};
    auto x_word = in.word();
    auto y_word = in.word();
    const auto x = x_word ? number<float>(*x_word) : std::nullopt;
    const auto y = y_word ? number<float>(*y_word) : std::nullopt;
    // A missing or unreadable coordinate becomes NaN, so one finite test covers it along with a
    // typed nan or inf. "tap 5" fails here because y is absent.
    const float px = x.value_or(NAN), py = y.value_or(NAN);
    if (!std::isfinite(px) || !std::isfinite(py))
        return platform::error("tap needs nothing, or a point X Y in canvas units");
    // The left and top edges belong to the canvas, the right and bottom ones do not: 0 is
    // accepted, the full width or height is refused.
    if (!(px >= 0 && px < host::canvas_width && py >= 0 && py < host::canvas_height))
        return platform::error("tap X Y needs a point on the 1080 x 1920 canvas");
    return ended(in, cmd::TapAt{px, py});
}

Result<Command> drag(Cursor& in)
{
    constexpr std::string_view needs = "drag needs a node path and a vertical movement";
    auto path = ADDON_TRY(in.word(needs));
    static const std::string range = "from -" + std::to_string(static_cast<int>(cmd::Drag::max_dy)) + " to " +
                                     std::to_string(static_cast<int>(cmd::Drag::max_dy));
    auto dy_word = in.word();
    auto dy = dy_word ? number<float>(*dy_word) : std::nullopt;
    // The limit applies in both directions, and the negated form refuses NaN too.
    if (!dy || !(std::fabs(*dy) <= cmd::Drag::max_dy))
        return out_of_range(needs, range, dy_word);
    return ended(in, cmd::Drag{std::move(path), *dy});
}

Result<Command> language(Cursor& in)
{
    auto code = ADDON_TRY(in.word("language needs a language code"));
    // The lookup answers unknown for a code it does not recognise, so the word "unknown" itself
    // has to be let through before that answer is treated as an error.
    if (code != "unknown" && platform::language_from_code(code) == platform::SystemLanguage::unknown)
        return platform::error("not a known language code: " + code);
    return ended(in, cmd::Language{std::move(code)});
}

Result<Command> ad(Cursor& in)
{
    constexpr std::pair<std::string_view, AdAction> actions[] = {
        {"close", AdAction::close}, {"finish", AdAction::finish}, {"fail", AdAction::fail}};
    auto action = in.word();
    // The action is tested before it is dereferenced because the word may be missing; a missing
    // and an unrecognised word get the same message.
    for (const auto& [name, value] : actions)
        if (action && *action == name)
            return ended(in, cmd::Ad{value});
    return platform::error("ad needs close, finish or fail");
}

Result<Command> screenshot(Cursor& in)
{
    if (in.at_end())
        return platform::error("screenshot needs a file name");
    std::string file = in.rest();
    // A bare name is everything left on the line, so "screenshot my shot.png" needs no quotes.
    // Quotes are needed for a name with a #, which would otherwise start a comment. front() is
    // valid because at_end() has ruled out an empty rest.
    if (file.front() != '"')
        return cmd::Screenshot{std::move(file)};
    std::size_t pos = 0;
    auto name = ADDON_TRY(parse_quoted(file, pos));
    // pos now stands just past the closing quote, and only blanks may follow it.
    if (!trim(std::string_view(file).substr(pos)).empty())
        return platform::error("unexpected text after the file name");
    return cmd::Screenshot{std::move(name)};
}

Result<Command> expect_shown(Cursor& in)
{
    auto path = ADDON_TRY(in.word("expect shown needs a node path"));
    return ended(in, cmd::ExpectShown{std::move(path)});
}

Result<Command> expect_hidden(Cursor& in)
{
    auto path = ADDON_TRY(in.word("expect hidden needs a node path"));
    return ended(in, cmd::ExpectHidden{std::move(path)});
}

Result<Command> expect_text(Cursor& in)
{
    auto path = ADDON_TRY(in.word("expect text needs a node path and a quoted text"));
    // The text must be in quotes even when it is one word; "" is accepted as an empty text.
    auto text = ADDON_TRY(in.quoted());
    return ended(in, cmd::ExpectText{std::move(path), std::move(text)});
}

Result<Command> expect_scene(Cursor& in)
{
    constexpr std::string_view needs = "expect scene needs a scene index";
    auto n = in.word(needs);
    auto index = n ? number<int>(*n) : std::nullopt;
    // Only negative indexes are refused here; there is no upper bound at this point.
    if (!index || *index < 0)
        return platform::error(std::string(needs));
    return ended(in, cmd::ExpectScene{*index});
}

Result<Command> expect_file(Cursor& in)
{
    // Takes the whole rest, so names may hold blanks. Quotes are not interpreted: a path that
    // starts with one matches neither root and is refused.
    const std::string file = in.rest();
    constexpr std::string_view data = "data/", gallery = "gallery/";
    cmd::ExpectFile c;
    // rfind with position 0 looks only at the start, which makes it a prefix test.
    if (file.rfind(data, 0) == 0) {
        c.root = FileRoot::data;
        c.name = file.substr(data.size());
    } else if (file.rfind(gallery, 0) == 0) {
        c.root = FileRoot::gallery;
        c.name = file.substr(gallery.size());
        auto slash = c.name.find('/');
        // The name keeps its album: gallery/Cats/a.png leaves Cats/a.png with the slash at 4. For
        // gallery/Cats/ the slash is at 4 and the size is 5, so the empty name is refused.
        if (slash == std::string::npos || slash == 0 || slash + 1 == c.name.size())
            return platform::error("expect file gallery/ALBUM/NAME needs an album and a name");
    } else {
        return platform::error("expect file needs data/NAME or gallery/ALBUM/NAME");
    }
    if (c.name.empty())
        return platform::error("expect file needs a file name");
    return c;
}

Result<Command> expect_log(Cursor& in)
{
    auto text = ADDON_TRY(in.quoted());
    return ended(in, cmd::ExpectLog{std::move(text)});
}

// The trace's table of host events, in its order.
constexpr std::string_view event_kinds[] = {
    "scene-loaded",    "file-written",  "open-content", "open-url", "share",     "gallery-save",
    "gallery-refused", "ad-init",       "ad-load",      "ad-show",  "ad-closed", "ad-show-failed",
    "banner-shown",    "banner-hidden", "ad-pause",     "quit",
};

Result<Command> expect_host(Cursor& in)
{
    auto event = ADDON_TRY(in.word("expect host needs an event kind"));
    // A misspelt kind is an error here, with the known kinds listed, instead of an expectation
    // that could not match.
    if (std::find(std::begin(event_kinds), std::end(event_kinds), event) == std::end(event_kinds)) {
        std::string known;
        for (auto kind : event_kinds)
            known += (known.empty() ? "" : ", ") + std::string(kind);
        return platform::error("not a host event kind: " + event + " (the kinds are " + known + ")");
    }
    // No value and an empty value stay distinct: nullopt for the first, an empty string for "".
    if (in.at_end())
        return cmd::ExpectHost{std::move(event), std::nullopt};
    auto value = ADDON_TRY(in.quoted());
    return ended(in, cmd::ExpectHost{std::move(event), std::move(value)});
}

// A command word and the parser for what follows it; the cursor passed to parse already stands
// after that word.
struct Grammar {
    std::string_view name;
    Parser parse;
};

constexpr Grammar expectations[] = {
    {"shown", expect_shown}, {"hidden", expect_hidden}, {"text", expect_text}, {"scene", expect_scene},
    {"file", expect_file},   {"log", expect_log},       {"host", expect_host},
};

Result<Command> expect(Cursor& in)
{
    // This list is written by hand, so a new entry in expectations has to be added here too.
    auto what = ADDON_TRY(in.word("expect what? (shown, hidden, text, scene, file, log, host)"));
    for (const auto& g : expectations)
        if (g.name == what)
            return g.parse(in);
    return platform::error("unknown expectation: expect " + what);
}

// Both the lookup of a line's first word and script_command_names() read this table, so an entry
// here serves both.
constexpr Grammar commands[] = {
    {"wait", wait},
    {"frames", frames},
    {"click", click},
    {"back", bare<cmd::Back>},
    {"tap", tap},
    {"drag", drag},
    {"language", language},
    {"ad", ad},
    {"pause", bare<cmd::Pause>},
    {"resume", bare<cmd::Resume>},
    {"screenshot", screenshot},
    {"expect", expect},
    {"dump", bare<cmd::Dump>},
};

} // namespace

std::vector<std::string> script_command_names()
{
    std::vector<std::string> names;
    for (const auto& g : commands) {
        // Recognises the entry by its parser, not its name, and lists "expect shown", "expect
        // hidden" and so on in place of a plain "expect".
        if (g.parse != expect) {
            names.emplace_back(g.name);
            continue;
        }
        for (const auto& e : expectations)
            names.push_back(std::string(g.name) + " " + std::string(e.name));
    }
    return names;
}

std::vector<std::string> host_event_kinds() { return {std::begin(event_kinds), std::end(event_kinds)}; }

// pos must be at the opening quote, which is skipped unchecked. On success it moves just past the
// closing quote; on failure it keeps its value. For "a\"b" c with pos 0, the result is a"b and pos
// becomes 6.
platform::Result<std::string> parse_quoted(std::string_view text, std::size_t& pos)
{
    std::string out;
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            pos = i + 1;
            return out;
        }
        if (c == '\\') {
            // A backslash as the last character leaves the loop and is reported as an unclosed
            // text.
            if (i + 1 >= text.size())
                break;
            char next = text[++i];
            if (next != '"' && next != '\\')
                return platform::error(std::string("unknown escape \\") + next +
                                       " in a quoted text (only \\\" and \\\\)");
            out += next;
            continue;
        }
        out += c;
    }
    return platform::error("the quoted text is not closed");
}

platform::Result<std::optional<ScriptCommand>> parse_script_line(std::string_view line)
{
    auto body = trim(without_comment(line));
    // A blank or comment-only line succeeds with an empty optional, which callers must tell apart
    // from an error.
    if (body.empty())
        return std::optional<ScriptCommand>();
    Cursor in(body);
    auto name = ADDON_TRY(in.word());
    for (const auto& g : commands) {
        if (g.name != name)
            continue;
        auto what = ADDON_TRY(g.parse(in));
        // The line number is not known here, so it stays 0 until parse_script fills it in. The
        // text kept is the trimmed command without its comment, copied so that it does not depend
        // on the caller's buffer.
        return std::optional<ScriptCommand>(ScriptCommand{std::move(what), 0, std::string(body)});
    }
    return platform::error("unknown command: " + name);
}

platform::Result<Script> parse_script(std::string_view text, const std::string& file)
{
    Script script;
    script.file = file;
    // Editors that write a byte order mark put it before the first command.
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    // substr shortens the count to what is there, so a text of fewer than three bytes is simply
    // unequal.
    if (text.substr(0, byte_order_mark.size()) == byte_order_mark)
        text.remove_prefix(byte_order_mark.size());
    int number_of_line = 0;
    std::size_t start = 0;
    // Equality is allowed so that the empty line after a final newline is still visited: "wait
    // 1\n" has 7 characters, the second pass starts at 7, finds no newline and breaks.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        // The \r of a Windows line ending stays in the line and is trimmed later as a blank.
        auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Counts blank and comment lines too, so the numbers match those in an editor.
        ++number_of_line;
        auto command = parse_script_line(line);
        if (!command)
            return platform::error(file + ":" + std::to_string(number_of_line) + ": " + command.error());
        if (*command) {
            (*command)->line = number_of_line;
            // The first dereference opens the Result, the second the optional inside it.
            script.commands.push_back(std::move(**command));
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return script;
}

} // namespace scripting
