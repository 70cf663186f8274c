// The script language of `addon-app play`: what each line means, and how a
// bad line is refused before anything runs.
#include "scripting/script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

using scripting::AdAction;
using scripting::FileRoot;
using scripting::ScriptCommand;
namespace cmd = scripting::cmd;

// The parser answers in two layers: a failure or a success, and inside a success an optional that
// is empty when the line holds no command. A failed EXPECT does not stop the test, so both layers
// fall back to a default command and the caller always gets something to compare.
ScriptCommand parse_ok(const std::string& line)
{
    auto c = scripting::parse_script_line(line);
    EXPECT_TRUE(c.ok()) << line << ": " << (c.ok() ? "" : c.error());
    // The failure must be left here, as the lines below reach through the result to its value.
    if (!c.ok())
        return {};
    EXPECT_TRUE(c->has_value()) << line;
    return c->value_or(ScriptCommand{});
}

// Reads a good line through parse_ok and takes out the one kind of command the caller expects. The
// kind is checked before std::get, which throws on another alternative; a mismatch is reported and
// a default C returned, so the caller's remaining checks still run.
template <class C>
C parse_as(const std::string& line)
{
    auto c = parse_ok(line);
    EXPECT_TRUE(std::holds_alternative<C>(c.what)) << line;
    return std::holds_alternative<C>(c.what) ? std::get<C>(c.what) : C{};
}

// A line that is wrongly accepted gives an empty string. No reason in the table of bad lines can
// be found in it, so such a line fails there as well as here.
std::string parse_error(const std::string& line)
{
    auto c = scripting::parse_script_line(line);
    EXPECT_FALSE(c.ok()) << line;
    return c.ok() ? std::string() : c.error();
}

// Spaces around the words are dropped, while those inside a quoted text or an unquoted file name
// are kept. A # outside quotes ends the line, along with the blanks before it; inside quotes it is
// plain text.
TEST(ScriptParser, EachCommandLineIsReadWithItsArguments)
{
    const std::vector<std::pair<std::string, scripting::Command>> cases = {
        {"click main/s2/cards/mod1", cmd::Click{"main/s2/cards/mod1"}},
        {"  click   main/s3/install   ", cmd::Click{"main/s3/install"}},
        {"back", cmd::Back{}},
        {"tap", cmd::Tap{}},
        {"tap 540 1650", cmd::TapAt{540, 1650}},
        {"pause", cmd::Pause{}},
        {"resume", cmd::Resume{}},
        {"dump", cmd::Dump{}},
        {"language ru", cmd::Language{"ru"}},
        {"language unknown", cmd::Language{"unknown"}},
        {"expect shown main/s2", cmd::ExpectShown{"main/s2"}},
        {"expect hidden main/s1", cmd::ExpectHidden{"main/s1"}},
        {"expect text main/toast \"Saved to Gallery\"", cmd::ExpectText{"main/toast", "Saved to Gallery"}},
        {"expect text a/b \" Dynamic Lighting\"", cmd::ExpectText{"a/b", " Dynamic Lighting"}},
        {"expect text a/b \"\"", cmd::ExpectText{"a/b", ""}},
        {R"(expect text a "say \"hi\" \\ bye")", cmd::ExpectText{"a", R"(say "hi" \ bye)"}},
        {"expect text a \"# not a comment\" # a comment", cmd::ExpectText{"a", "# not a comment"}},
        {"expect log \"Banner is loaded \"", cmd::ExpectLog{"Banner is loaded "}},
        {"expect file data/2_Dynamic Lighting RTX.mcaddon",
         cmd::ExpectFile{FileRoot::data, "2_Dynamic Lighting RTX.mcaddon"}},
        {"expect file gallery/Skins Minecraft/ddd (3).png  # trailing",
         cmd::ExpectFile{FileRoot::gallery, "Skins Minecraft/ddd (3).png"}},
        {"screenshot shots/main screen.png", cmd::Screenshot{"shots/main screen.png"}},
        {"screenshot \"a \\\"b\\\".png\"", cmd::Screenshot{"a \"b\".png"}},
    };
    for (const auto& [line, what] : cases) {
        SCOPED_TRACE(line);
        // Comparing the whole variant checks the kind of command and its arguments at once: "tap"
        // must give Tap, not a TapAt that happens to hold zeros.
        EXPECT_TRUE(parse_ok(line).what == what);
    }
}

// Takes the arguments out field by field, so fractional numbers can be compared with a
// floating-point tolerance.
TEST(ScriptParser, NumbersAdActionsFileRootsAndHostEventsAreTakenApart)
{
    EXPECT_DOUBLE_EQ(parse_as<cmd::Wait>("wait 15.1").seconds, 15.1);
    // Zero is a valid wait, the lower end of the range.
    EXPECT_DOUBLE_EQ(parse_as<cmd::Wait>("wait 0").seconds, 0.0);
    EXPECT_EQ(parse_as<cmd::Frames>("frames 3").count, 3);
    EXPECT_EQ(parse_as<cmd::ExpectScene>("expect scene 21").index, 21);
    // Both values sit at the edges of the canvas: 0 is on it, and 1919.5 is still below the height
    // of 1920, which is itself refused among the bad lines.
    auto tap = parse_as<cmd::TapAt>("tap 0 1919.5");
    EXPECT_FLOAT_EQ(tap.x, 0.0f);
    EXPECT_FLOAT_EQ(tap.y, 1919.5f);
    EXPECT_TRUE(std::holds_alternative<cmd::Tap>(parse_ok("tap").what)) << "a bare tap stays the pointer going down";
    auto drag = parse_as<cmd::Drag>("drag main/s3/shots -40.5");
    EXPECT_EQ(drag.path, "main/s3/shots");
    // The sign is kept, so one command can drag either way.
    EXPECT_FLOAT_EQ(drag.dy, -40.5f);
    EXPECT_EQ(parse_as<cmd::Ad>("ad close").action, AdAction::close);
    EXPECT_EQ(parse_as<cmd::Ad>("ad finish").action, AdAction::finish);
    EXPECT_EQ(parse_as<cmd::Ad>("ad fail").action, AdAction::fail);
    EXPECT_EQ(parse_as<cmd::ExpectFile>("expect file data/furn.mcpack").root, FileRoot::data);
    // A name may be nothing but an extension; the album before it still has to be there.
    EXPECT_EQ(parse_as<cmd::ExpectFile>("expect file gallery/Skins Minecraft/.png").root, FileRoot::gallery);

    auto with_value = parse_as<cmd::ExpectHost>("expect host open-url \"market://details?id=x\"");
    EXPECT_EQ(with_value.event, "open-url");
    // The value is optional, so a script can expect an event whatever its value. The check is an
    // ASSERT because reading an empty optional on the next line would be undefined.
    ASSERT_TRUE(with_value.value.has_value());
    EXPECT_EQ(*with_value.value, "market://details?id=x");
    auto without_value = parse_as<cmd::ExpectHost>("expect host quit");
    EXPECT_EQ(without_value.event, "quit");
    EXPECT_FALSE(without_value.value.has_value());
}

// The accepted side of the limits. The refused side is among the bad lines: 86400.001 seconds,
// 1000001 frames and a drag of -1920.5 are each just too far. A tap differs, as its upper ends,
// 1080 and 1920, are outside.
TEST(ScriptParser, TheRangesOfNumbersIncludeTheirEnds)
{
    EXPECT_DOUBLE_EQ(parse_as<cmd::Wait>("wait 86400").seconds, 86400.0);
    EXPECT_EQ(parse_as<cmd::Frames>("frames 1000000").count, 1000000);
    EXPECT_FLOAT_EQ(parse_as<cmd::Drag>("drag a -1920").dy, -1920.0f);
    EXPECT_FLOAT_EQ(parse_as<cmd::Drag>("drag a 1920").dy, 1920.0f);
}

// The kinds `expect host` takes are exactly those some part of the host
// records, so that a new kind cannot be refused nor a gone one kept.
TEST(ScriptParser, ExpectHostTakesEveryKindTheHostRecords)
{
    // Finds a call such as .record("quit" and captures quit. The kind must be a literal of
    // lowercase letters and hyphens right after the bracket; a kind passed in a variable is not
    // seen. The backslash before the last quote matters to C++ too: without it, the bracket and
    // quote together would end the raw string early.
    const std::regex recorded(R"(\.record\("([a-z-]+)\")");
    // A set, so a kind recorded in several places counts once and the order of the files does not
    // matter.
    std::set<std::string> in_source;
    // The sources are read when the test runs, so the source tree has to be present then, not only
    // at build time.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ADDON_SOURCE_DIR "/src")) {
        // Headers are passed over: a kind recorded only in a header would make the sets differ.
        if (entry.path().extension() != ".cpp")
            continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The matches point into text, which therefore has to live as long as the loop. The
        // default-made iterator marks the end.
        for (std::sregex_iterator m(text.begin(), text.end(), recorded), end; m != end; ++m)
            in_source.insert((*m)[1].str());
    }
    const auto kinds = scripting::host_event_kinds();
    // Equal sets check both directions: a kind recorded but not accepted fails, and so does one
    // accepted but no longer recorded.
    EXPECT_EQ(std::set<std::string>(kinds.begin(), kinds.end()), in_source);
    for (const auto& kind : kinds)
        EXPECT_EQ(parse_as<cmd::ExpectHost>("expect host " + kind).event, kind);
}

// The mark is three bytes, EF BB BF. Skipping it must change neither the line number nor the kept
// source, which would otherwise begin with unseen bytes.
TEST(ScriptParser, AByteOrderMarkBeforeTheFirstLineIsSkipped)
{
    auto script = scripting::parse_script("\xEF\xBB\xBFwait 1\nframes 2\n", "bom.play");
    ASSERT_TRUE(script.ok()) << script.error();
    ASSERT_EQ(script->commands.size(), 2u);
    EXPECT_EQ(script->commands[0].line, 1);
    EXPECT_EQ(script->commands[0].source, "wait 1");
    EXPECT_TRUE(script->commands[0].what == scripting::Command(cmd::Wait{1}));

    // Only there: elsewhere the mark is part of what is written.
    auto later = scripting::parse_script("wait 1\n\xEF\xBB\xBFwait 2\n", "bom.play");
    // On the second line the mark sticks to the word after it, so the word is no longer "wait" and
    // the error repeats it with the mark.
    ASSERT_FALSE(later.ok());
    EXPECT_EQ(later.error(), "bom.play:2: unknown command: \xEF\xBB\xBFwait");
}

// These lines succeed with an empty optional, which is different from an error. A lone "\r" is
// what an empty line with Windows line ends leaves once it is split at "\n".
TEST(ScriptParser, BlankAndCommentLinesAreNoCommands)
{
    for (const char* line : {"", "   ", "\t", "# a comment", "   # indented comment", "\r"}) {
        auto c = scripting::parse_script_line(line);
        ASSERT_TRUE(c.ok()) << line;
        EXPECT_FALSE(c->has_value()) << '"' << line << '"';
    }
}

// Each case gives a line and a part of its error, so long messages can be matched by their start.
TEST(ScriptParser, BadLinesAreRefusedWithAReason)
{
    // Numbers fail in two ways. One that cannot be read gets the plain reason: 1e999 is beyond a
    // double, and 1e39 beyond a float. One that can be read but lies outside the range is named
    // with the range, as 1e300 is for wait. 99999999999 frames also gets the range message, though
    // it would not fit in 32 bits.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"jump main/s2", "unknown command: jump"},
        {"wait", "wait needs a number of seconds"},
        {"wait soon", "wait needs a number of seconds"},
        {"wait -1", "wait needs a number of seconds"},
        {"wait 1 2", "unexpected text after the command"},
        // Numbers are plain decimals in every build, whatever the C library reads.
        {"wait +1", "wait needs a number of seconds"},
        {"wait 0x10", "wait needs a number of seconds"},
        {"wait 1e999", "wait needs a number of seconds"},
        {"wait 1s", "wait needs a number of seconds"},
        {"tap 1e39 100", "tap needs nothing, or a point X Y"},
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
        // Numbers the player adds to its clock or counts down stay in a
        // range it can run; the refusal names the word and the range.
        {"wait 9223372036854", "wait needs a number of seconds from 0 to 86400, not 9223372036854"},
        {"wait 1e300", "wait needs a number of seconds from 0 to 86400, not 1e300"},
        {"wait 86400.001", "wait needs a number of seconds from 0 to 86400, not 86400.001"},
        {"frames 1000001", "frames needs a number of frames from 0 to 1000000, not 1000001"},
        {"frames 99999999999", "frames needs a number of frames from 0 to 1000000, not 99999999999"},
        {"drag main/s3 1e30", "drag needs a node path and a vertical movement from -1920 to 1920, not 1e30"},
        {"drag main/s3 -1920.5", "drag needs a node path and a vertical movement from -1920 to 1920, not -1920.5"},
        // A kind no host records could only ever fail: a mistyped kind is the script's error.
        {"expect host nosuchkind", "not a host event kind: nosuchkind (the kinds are scene-loaded, file-written, "},
        {"expect host banner-shwon \"x\"", "not a host event kind: banner-shwon"},
    };
    for (const auto& [line, reason] : cases) {
        SCOPED_TRACE(line);
        EXPECT_NE(parse_error(line).find(reason), std::string::npos) << parse_error(line);
    }
}

// Lines are counted as they stand in the text, with comments and blanks included, so an error
// points at the place an editor shows.
TEST(ScriptParser, AScriptKeepsLineNumbersAndNamesTheFirstBadLine)
{
    auto script = scripting::parse_script("# start\n\nwait 1\r\nclick main/s2/more\n", "a.play");
    ASSERT_TRUE(script.ok()) << script.error();
    ASSERT_EQ(script->commands.size(), 2u);
    EXPECT_EQ(script->commands[0].line, 3);
    EXPECT_EQ(script->commands[1].line, 4);
    EXPECT_TRUE(script->commands[1].what == scripting::Command(cmd::Click{"main/s2/more"}));

    // One bad line refuses the whole script, even with good lines around it, and the error starts
    // with the script's name and the line number.
    auto bad = scripting::parse_script("wait 1\nframes 2\nfly away\nwait 2\n", "b.play");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "b.play:3: unknown command: fly");
}

} // namespace
