// The script language of `addon-app play`: one command a line, `#` starts a
// comment outside quotes. Parsing is separate from playing so that a script
// with a bad line is refused before the app runs at all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class CommandKind {
    wait,
    frames,
    click,
    back,
    tap,
    tap_at,
    drag,
    language,
    ad,
    pause,
    resume,
    screenshot,
    expect_shown,
    expect_hidden,
    expect_text,
    expect_scene,
    expect_file,
    expect_log,
    expect_host,
    dump,
};

enum class AdAction { close, finish, fail };
enum class FileRoot { data, gallery };

struct ScriptCommand {
    CommandKind kind = CommandKind::frames;
    int line = 0;
    // The line as written (without its comment), for messages.
    std::string source;
    double seconds = 0;     // wait
    int count = 0;          // frames; scene index for expect scene
    float dy = 0;           // drag
    float x = 0, y = 0;     // tap at: a point on the canvas, y downward
    std::string path;       // node path; file name below its root; screenshot file
    std::string text;       // expect text/log/host value; language code
    std::string event;      // expect host: the event kind
    bool has_value = false; // expect host: a value was given
    AdAction ad = AdAction::close;
    FileRoot root = FileRoot::data;
};

struct Script {
    std::string file;
    std::vector<ScriptCommand> commands;
};

// One line. Blank and comment-only lines give `is_command` false. On a bad
// line returns false with `error` saying what is wrong (no file:line prefix).
bool parse_script_line(std::string_view line, ScriptCommand& command, bool& is_command, std::string& error);

// A whole script; on the first bad line returns false with "FILE:LINE: what".
bool parse_script(std::string_view text, const std::string& file, Script& script, std::string& error);

// A quoted string starting at text[pos] == '"', with \" and \\ escapes; pos
// ends after the closing quote. False when it is not closed or has an unknown escape.
bool parse_quoted(std::string_view text, std::size_t& pos, std::string& out, std::string& error);

} // namespace cli
