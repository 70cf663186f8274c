// The script language of `addon-app play`: what each line means, and how a
// bad line is refused before anything runs.
#include "cli/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cli::AdAction;
using cli::CommandKind;
using cli::FileRoot;
using cli::ScriptCommand;

// `is_command` starts false, so the parser has to set it for a real command. The checks do not
// stop the test: after a refusal the caller still gets a command, and its own comparisons run on
// whatever was filled in.
ScriptCommand parse_ok(const std::string& line)
{
    ScriptCommand c;
    bool is_command = false;
    std::string error;
    EXPECT_TRUE(cli::parse_script_line(line, c, is_command, error)) << line << ": " << error;
    EXPECT_TRUE(is_command) << line;
    return c;
}

// Returns the reason without a file name or line number, which `parse_script` puts in front.
std::string parse_error(const std::string& line)
{
    ScriptCommand c;
    bool is_command = false;
    std::string error;
    EXPECT_FALSE(cli::parse_script_line(line, c, is_command, error)) << line;
    return error;
}

// What a line must be read as. `path` also holds the file name of `screenshot` and `expect file`,
// and `text` also holds the language code.
struct Case {
    std::string line;
    CommandKind kind;
    std::string path;
    std::string text;
};

TEST(ScriptParser, EachCommandLineIsReadWithItsArguments)
{
    // A field the command does not use must stay empty. Inside quotes, `\"` and `\\` stand for the
    // bare character, spaces are kept and # is ordinary text. An unquoted file name runs on over
    // its spaces up to a comment, and the blanks before that comment are dropped: "ddd (3).png  #
    // trailing" gives "ddd (3).png".
    const std::vector<Case> cases = {
        {"click main/s2/cards/mod1", CommandKind::click, "main/s2/cards/mod1", ""},
        {"  click   main/s3/install   ", CommandKind::click, "main/s3/install", ""},
        {"back", CommandKind::back, "", ""},
        {"tap", CommandKind::tap, "", ""},
        {"tap 540 1650", CommandKind::tap_at, "", ""},
        {"pause", CommandKind::pause, "", ""},
        {"resume", CommandKind::resume, "", ""},
        {"dump", CommandKind::dump, "", ""},
        {"language ru", CommandKind::language, "", "ru"},
        {"language unknown", CommandKind::language, "", "unknown"},
        {"expect shown main/s2", CommandKind::expect_shown, "main/s2", ""},
        {"expect hidden main/s1", CommandKind::expect_hidden, "main/s1", ""},
        {"expect text main/toast \"Saved to Gallery\"", CommandKind::expect_text, "main/toast", "Saved to Gallery"},
        {"expect text a/b \" Dynamic Lighting\"", CommandKind::expect_text, "a/b", " Dynamic Lighting"},
        {"expect text a/b \"\"", CommandKind::expect_text, "a/b", ""},
        {R"(expect text a "say \"hi\" \\ bye")", CommandKind::expect_text, "a", R"(say "hi" \ bye)"},
        {"expect text a \"# not a comment\" # a comment", CommandKind::expect_text, "a", "# not a comment"},
        {"expect log \"Banner is loaded \"", CommandKind::expect_log, "", "Banner is loaded "},
        {"expect file data/2_Dynamic Lighting RTX.mcaddon", CommandKind::expect_file, "2_Dynamic Lighting RTX.mcaddon", ""},
        {"expect file gallery/Skins Minecraft/ddd (3).png  # trailing", CommandKind::expect_file,
         "Skins Minecraft/ddd (3).png", ""},
        {"screenshot shots/main screen.png", CommandKind::screenshot, "shots/main screen.png", ""},
        {"screenshot \"a \\\"b\\\".png\"", CommandKind::screenshot, "a \"b\".png", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto cmd = parse_ok(c.line);
        EXPECT_EQ(cmd.kind, c.kind);
        EXPECT_EQ(cmd.path, c.path);
        EXPECT_EQ(cmd.text, c.text);
    }
}

TEST(ScriptParser, NumbersAdActionsFileRootsAndHostEventsAreTakenApart)
{
    EXPECT_DOUBLE_EQ(parse_ok("wait 15.1").seconds, 15.1);
    EXPECT_DOUBLE_EQ(parse_ok("wait 0").seconds, 0.0);
    EXPECT_EQ(parse_ok("frames 3").count, 3);
    EXPECT_EQ(parse_ok("expect scene 21").count, 21);
    // Both values are at the edge of what is taken: 0 is on the canvas, and 1919.5 is still below
    // the height of 1920, which is itself refused.
    auto tap = parse_ok("tap 0 1919.5");
    EXPECT_FLOAT_EQ(tap.x, 0.0f);
    EXPECT_FLOAT_EQ(tap.y, 1919.5f);
    EXPECT_EQ(parse_ok("tap").kind, CommandKind::tap) << "a bare tap stays the pointer going down";
    auto drag = parse_ok("drag main/s3/shots -40.5");
    EXPECT_EQ(drag.path, "main/s3/shots");
    // The sign is kept, so a drag can go either way.
    EXPECT_FLOAT_EQ(drag.dy, -40.5f);
    EXPECT_EQ(parse_ok("ad close").ad, AdAction::close);
    EXPECT_EQ(parse_ok("ad finish").ad, AdAction::finish);
    EXPECT_EQ(parse_ok("ad fail").ad, AdAction::fail);
    // The leading folder word becomes `root` and is cut from `path`, which is why the table above
    // expects the bare name.
    EXPECT_EQ(parse_ok("expect file data/furn.mcpack").root, FileRoot::data);
    EXPECT_EQ(parse_ok("expect file gallery/Skins Minecraft/.png").root, FileRoot::gallery);

    auto with_value = parse_ok("expect host open-url \"market://details?id=x\"");
    EXPECT_EQ(with_value.event, "open-url");
    // `has_value` separates an expectation on the event alone from one on its value; an empty
    // `text` could not tell the two apart, as "" can be a value as well.
    EXPECT_TRUE(with_value.has_value);
    EXPECT_EQ(with_value.text, "market://details?id=x");
    auto without_value = parse_ok("expect host quit");
    EXPECT_EQ(without_value.event, "quit");
    EXPECT_FALSE(without_value.has_value);
}

// Such lines succeed without giving a command, so a caller has to look at `is_command` before
// using the result.
TEST(ScriptParser, BlankAndCommentLinesAreNoCommands)
{
    // The lone "\r" is what is left of a blank line when a file with CRLF endings is split at
    // "\n".
    for (const char* line : {"", "   ", "\t", "# a comment", "   # indented comment", "\r"}) {
        ScriptCommand c;
        // Starts true, the opposite of `parse_ok`, so the test fails if the parser leaves the flag
        // untouched.
        bool is_command = true;
        std::string error;
        EXPECT_TRUE(cli::parse_script_line(line, c, is_command, error)) << line;
        EXPECT_FALSE(is_command) << '"' << line << '"';
    }
}

TEST(ScriptParser, BadLinesAreRefusedWithAReason)
{
    // The second member is a part of the reason. The canvas bounds are exclusive: x = 1080 and y =
    // 1920 are refused while 0 is taken. "nan" has to be caught although common number parsers
    // accept it. In the escape row the script itself holds a backslash and an n, which is not one
    // of the accepted escapes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"jump main/s2", "unknown command: jump"},
        {"wait", "wait needs a number of seconds"},
        {"wait soon", "wait needs a number of seconds"},
        {"wait -1", "wait needs a number of seconds"},
        {"wait 1 2", "unexpected text after the command"},
        {"frames 2.5", "frames needs a number of frames"},
        {"frames -1", "frames needs a number of frames"},
        {"click", "click needs a node path"},
        {"click a b", "unexpected text after the command"},
        {"back now", "unexpected text after the command"},
        {"tap 540", "tap needs nothing, or a point X Y"},
        {"tap left top", "tap needs nothing, or a point X Y"},
        {"tap 540 nan", "tap needs nothing, or a point X Y"},
        {"tap 540 1650 1", "unexpected text after the command"},
        {"tap -1 100", "tap X Y needs a point on the 1080 x 1920 canvas"},
        {"tap 1080 100", "tap X Y needs a point on the 1080 x 1920 canvas"},
        {"tap 100 1920", "tap X Y needs a point on the 1080 x 1920 canvas"},
        {"drag main/s3", "drag needs a node path and a vertical movement"},
        {"drag main/s3 up", "drag needs a node path and a vertical movement"},
        {"language klingon", "not a known language code"},
        {"ad skip", "ad needs close, finish or fail"},
        {"ad", "ad needs close, finish or fail"},
        {"screenshot", "screenshot needs a file name"},
        {"expect", "expect what?"},
        {"expect visible main", "unknown expectation"},
        {"expect shown", "expect shown needs a node path"},
        {"expect text main/toast Saved", "expected a quoted text"},
        {"expect text main/toast \"open", "the quoted text is not closed"},
        {"expect text main/toast \"a\\nb\"", "unknown escape"},
        {"expect text main/toast \"a\" \"b\"", "unexpected text after the command"},
        {"expect scene two", "expect scene needs a scene index"},
        {"expect file main.json", "expect file needs data/NAME or gallery/ALBUM/NAME"},
        {"expect file data/", "expect file needs a file name"},
        {"expect file gallery/NoAlbum", "needs an album and a name"},
        {"expect log Banner", "expected a quoted text"},
        {"expect host", "expect host needs an event kind"},
        {"expect host open-url bare", "expected a quoted text"},
    };
    for (const auto& [line, reason] : cases) {
        SCOPED_TRACE(line);
        // The second call runs only when the check fails, to show the reason that was actually
        // given.
        EXPECT_NE(parse_error(line).find(reason), std::string::npos) << parse_error(line);
    }
}

TEST(ScriptParser, AScriptKeepsLineNumbersAndNamesTheFirstBadLine)
{
    cli::Script script;
    std::string error;
    ASSERT_TRUE(cli::parse_script("# start\n\nwait 1\r\nclick main/s2/more\n", "a.play", script, error)) << error;
    // Must hold before the elements are indexed below.
    ASSERT_EQ(script.commands.size(), 2u);
    EXPECT_EQ(script.commands[0].line, 3);
    EXPECT_EQ(script.commands[1].line, 4);
    EXPECT_EQ(script.commands[1].path, "main/s2/more");

    EXPECT_FALSE(cli::parse_script("wait 1\nframes 2\nfly away\nwait 2\n", "b.play", script, error));
    // The whole message is fixed: script name, line, then the reason, which names just the first
    // word of "fly away". The two good lines before it do not shift the number.
    EXPECT_EQ(error, "b.play:3: unknown command: fly");
}

} // namespace
