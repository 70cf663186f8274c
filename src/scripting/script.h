// The script language of `addon-app play`: one command a line, `#` starts a
// comment outside quotes. Parsing is separate from playing so that a script
// with a bad line is refused before the app runs at all.
#pragma once

#include "platform/result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace scripting {

enum class AdAction { close, finish, fail };
enum class FileRoot { data, gallery };

// One struct per command, holding only what that command needs. A new
// command is a struct here, an entry in `Command`, a grammar line in the
// parser and a case in the player (which the compiler asks for).
namespace cmd {

struct Wait {
    // A day of app time: far beyond any screen's timer, far below what the
    // player's clock in microseconds can add up.
    static constexpr double max_seconds = 86400;
    double seconds = 0;
    friend bool operator==(const Wait&, const Wait&) = default;
};
struct Frames {
    static constexpr int max_count = 1'000'000;
    int count = 0;
    friend bool operator==(const Frames&, const Frames&) = default;
};
struct Click {
    std::string path;
    friend bool operator==(const Click&, const Click&) = default;
};
struct Back {
    friend bool operator==(const Back&, const Back&) = default;
};
// The primary pointer goes down, wherever it is.
struct Tap {
    friend bool operator==(const Tap&, const Tap&) = default;
};
// A tap at a point on the canvas, y downward.
struct TapAt {
    float x = 0, y = 0;
    friend bool operator==(const TapAt&, const TapAt&) = default;
};
struct Drag {
    // A finger cannot move further than the canvas is tall.
    static constexpr float max_dy = 1920;
    std::string path;
    float dy = 0;
    friend bool operator==(const Drag&, const Drag&) = default;
};
struct Language {
    std::string code;
    friend bool operator==(const Language&, const Language&) = default;
};
struct Ad {
    AdAction action = AdAction::close;
    friend bool operator==(const Ad&, const Ad&) = default;
};
struct Pause {
    friend bool operator==(const Pause&, const Pause&) = default;
};
struct Resume {
    friend bool operator==(const Resume&, const Resume&) = default;
};
struct Screenshot {
    std::string file;
    friend bool operator==(const Screenshot&, const Screenshot&) = default;
};
struct ExpectShown {
    std::string path;
    friend bool operator==(const ExpectShown&, const ExpectShown&) = default;
};
struct ExpectHidden {
    std::string path;
    friend bool operator==(const ExpectHidden&, const ExpectHidden&) = default;
};
struct ExpectText {
    std::string path;
    std::string text;
    friend bool operator==(const ExpectText&, const ExpectText&) = default;
};
struct ExpectScene {
    int index = 0;
    friend bool operator==(const ExpectScene&, const ExpectScene&) = default;
};
struct ExpectFile {
    FileRoot root = FileRoot::data;
    // Below the root: NAME, or ALBUM/NAME in the gallery.
    std::string name;
    friend bool operator==(const ExpectFile&, const ExpectFile&) = default;
};
struct ExpectLog {
    std::string text;
    friend bool operator==(const ExpectLog&, const ExpectLog&) = default;
};
struct ExpectHost {
    std::string event;
    // Without a value, any event of the kind will do.
    std::optional<std::string> value;
    friend bool operator==(const ExpectHost&, const ExpectHost&) = default;
};
struct Dump {
    friend bool operator==(const Dump&, const Dump&) = default;
};

} // namespace cmd

using Command =
    std::variant<cmd::Wait, cmd::Frames, cmd::Click, cmd::Back, cmd::Tap, cmd::TapAt, cmd::Drag, cmd::Language, cmd::Ad,
                 cmd::Pause, cmd::Resume, cmd::Screenshot, cmd::ExpectShown, cmd::ExpectHidden, cmd::ExpectText,
                 cmd::ExpectScene, cmd::ExpectFile, cmd::ExpectLog, cmd::ExpectHost, cmd::Dump>;

struct ScriptCommand {
    Command what;
    int line = 0;
    // The line as written (without its comment), for messages.
    std::string source;
    friend bool operator==(const ScriptCommand&, const ScriptCommand&) = default;
};

struct Script {
    std::string file;
    std::vector<ScriptCommand> commands;
};

// One line: no command for a blank or comment-only line, else the command
// (its `line` left 0). A bad line gives what is wrong, without a file:line prefix.
platform::Result<std::optional<ScriptCommand>> parse_script_line(std::string_view line);

// A whole script; a bad line gives "FILE:LINE: what" for the first one.
platform::Result<Script> parse_script(std::string_view text, const std::string& file);

// The commands the parser takes, in its own order and words: "wait", ...,
// "expect shown", "expect hidden", ..., "dump". For help and documentation
// to be checked against.
std::vector<std::string> script_command_names();

// The kinds of host event `expect host` takes: those the host records, as
// the trace names them, in the order of the trace's table.
std::vector<std::string> host_event_kinds();

// A quoted string starting at text[pos] == '"', with \" and \\ escapes; pos
// ends after the closing quote. An error when it is not closed or has an
// unknown escape; pos is then left where it was.
platform::Result<std::string> parse_quoted(std::string_view text, std::size_t& pos);

} // namespace scripting
