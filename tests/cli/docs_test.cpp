// The user's page, docs/commands.md, held to the program: the flags of the
// parser's table in --help and in the page with their defaults, the script
// commands of the parser's table each with a section and examples that
// parse, a first script that runs, every command run by an end-to-end
// script, every host event in the trace's table, the files the tour writes,
// what a flag named twice and the platforms' back key do; and the map of
// the screens, docs/screens.md, written from the scenes as the app loads
// them.
#include "cli/app_runner.h"
#include "command_line/command_line.h"
#include "scripting/script.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

namespace {

using test::lines_of;

namespace fs = std::filesystem;

// ADDON_SOURCE_DIR is a macro the build has to define, and it must expand to a string literal. The
// two paths below are built from this constant during static initialisation, which runs in order
// of definition within one source file, so it has to stay above them.
const std::string kSource = ADDON_SOURCE_DIR;
const std::string kDocs = kSource + "/docs/commands.md";
const std::string kScreens = kSource + "/docs/screens.md";

// The substr clamps its count to the length of the text, so a text shorter than the prefix
// compares unequal and nothing throws. An empty prefix matches every text.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The lines under a heading, up to the next heading of the same or a higher
// level. A script comment inside a code block is no heading.
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& heading)
{
    // The position of the first space is also the number of # signs before it: "## Settings" gives
    // 2. A later "### ..." line has 3 and stays in the section, while another "## ..." or a "#
    // ..." ends it.
    const auto level = heading.find(' ');
    std::vector<std::string> out;
    bool inside = false, in_fence = false;
    for (const auto& line : lines) {
        // The fence state changes before the heading test, so a "# note" line between two fences
        // is never taken for a heading. The fence lines are themselves kept in the result, since
        // play_examples needs them to find its blocks.
        if (starts_with(line, "```"))
            in_fence = !in_fence;
        const auto hashes = line.find_first_not_of('#');
        // A heading needs at least one # followed by a space. A line of # signs alone gives npos,
        // and a line that starts with another character gives 0; neither is a heading.
        const bool is_heading = !in_fence && hashes != std::string::npos && hashes > 0 && line[hashes] == ' ';
        if (inside) {
            if (is_heading && hashes <= level)
                break;
            // The heading line is not part of the result. An empty result therefore means either
            // that the heading is missing or that nothing stands under it, and callers that depend
            // on the section assert that it is not empty.
            out.push_back(line);
        } else if (is_heading && line == heading) {
            inside = true;
        }
    }
    return out;
}

// The lines of the ```play blocks among `lines`, with the ### heading each is under.
struct Example {
    // The whole heading line, with its "### " and backquotes; empty for a block that stands before
    // the first such heading.
    std::string heading;
    std::string line;
};

std::vector<Example> play_examples(const std::vector<std::string>& lines)
{
    std::vector<Example> out;
    std::string heading;
    bool in_play = false, in_fence = false;
    for (const auto& line : lines) {
        if (starts_with(line, "```")) {
            // Decided before in_fence flips, so only an opening fence can start a play block: on
            // the closing fence in_fence is still true and in_play becomes false. The opening line
            // must be exactly ```play; one trailing space makes it an ordinary code block.
            in_play = !in_fence && line == "```play";
            in_fence = !in_fence;
            continue;
        }
        // Each line of the block is kept, blank ones too, so that a caller can put a whole script
        // together again from the examples.
        if (in_play)
            out.push_back({heading, line});
        else if (!in_fence && starts_with(line, "### "))
            heading = line;
    }
    return out;
}

// The cells of a table row, trimmed; none for a line that is no row.
std::vector<std::string> cells(const std::string& line)
{
    std::vector<std::string> out;
    if (!starts_with(line, "|"))
        return out;
    // Dropping the first bar keeps an empty cell from appearing at the front. "| a | b |" becomes
    // " a | b |" and gives "a" and "b": after the last bar the stream is at its end, so getline
    // fails and adds no third cell. A bar inside a cell splits it, even within backquotes.
    std::istringstream in(line.substr(1));
    for (std::string cell; std::getline(in, cell, '|');) {
        const auto first = cell.find_first_not_of(' ');
        const auto last = cell.find_last_not_of(' ');
        // A cell of nothing but spaces is kept as an empty string, so the cells after it keep
        // their index.
        out.push_back(first == std::string::npos ? std::string() : cell.substr(first, last - first + 1));
    }
    return out;
}

// The command a script line starts with, as the parser's table names it.
bool runs(const std::string& source, const std::string& name)
{
    // The space after the name keeps a command from matching a longer word that begins with it:
    // "back" matches "back" and "back 2" but not "background".
    return source == name || starts_with(source, name + " ");
}

std::string demangled(const char* name)
{
    // __cxa_demangle returns memory from malloc, hence the deleter is free and not delete. When
    // demangling fails the raw name is returned, so a failure message still has something to show.
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// The C++ name of each alternative of scripting::Command, by index.
template <std::size_t... I>
std::vector<std::string> command_kinds(std::index_sequence<I...>)
{
    return {demangled(typeid(std::variant_alternative_t<I, scripting::Command>).name())...};
}
// The length comes from variant_size_v, so an alternative added to scripting::Command joins the
// checks by itself, and the tests then ask for an example and a test script that use it.
const std::vector<std::string> kCommandKinds =
    command_kinds(std::make_index_sequence<std::variant_size_v<scripting::Command>>());

// Every alternative of scripting::Command that none of `commands` is.
std::vector<std::string> kinds_missing(const std::vector<scripting::ScriptCommand>& commands)
{
    // Indices are collected in a set, so repeated commands count once. With no commands at all,
    // every kind is reported missing.
    std::set<std::size_t> seen;
    for (const auto& c : commands)
        seen.insert(c.what.index());
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < kCommandKinds.size(); ++i)
        if (!seen.count(i))
            missing.push_back(kCommandKinds[i]);
    return missing;
}

// Runs the program anew on each call. The status is checked with EXPECT because ASSERT macros can
// only return from a void function; after a failure the caller still gets the output and goes on
// with it.
std::string help_text()
{
    test::TempDir dir;
    auto run = test::run_app({"--help"}, dir / "out.txt");
    EXPECT_EQ(run.status, 0) << run.out;
    return run.out;
}

TEST(Docs, HelpAndVersionAnswerToTheirOtherNames)
{
    test::TempDir dir;
    const auto help = test::run_app({"--help"}, dir / "help.txt");
    const auto version = test::run_app({"--version"}, dir / "version.txt");
    ASSERT_EQ(help.status, 0);
    ASSERT_EQ(version.status, 0);
    EXPECT_TRUE(starts_with(help.out, "Usage: addon-app")) << help.out;
    EXPECT_TRUE(starts_with(version.out, "addon-app ")) << version.out;
    // same_as is a reference to one of the two runs above, so those must stay alive as long as the
    // table does. Each case has at least one argument, because the trace below calls args.front().
    const struct {
        std::vector<std::string> args;
        const test::AppRun& same_as;
    } cases[] = {
        {{"help"}, help},
        {{"-h"}, help},
        // A verb word, not a flag: what follows it does not matter.
        {{"help", "play", "x.play"}, help},
        {{"--scene", "2", "help"}, help},
        {{"-V"}, version},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " ..." : ""));
        const auto run = test::run_app(c.args, dir / "out.txt");
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.out, c.same_as.out);
    }
    // A bad flag is still refused before the verb is looked at.
    const auto refused = test::run_app({"help", "--frobnicate"}, dir / "out.txt");
    EXPECT_EQ(refused.status, 2) << refused.out;
}

TEST(Docs, EveryFlagIsInTheHelpAndInTheSettingsTableWithItsDefault)
{
    const std::string help = help_text();
    const auto docs = lines_of(test::read_file(kDocs));
    const auto settings = section(docs, "## Settings");
    ASSERT_FALSE(settings.empty()) << "no ## Settings in " << kDocs;

    // Holds the first cell of each row that names a flag; the "`-" test skips the header and the
    // separator row. Each flag the parser knows takes its own cell out again, and what is left at
    // the end are rows for flags that do not exist.
    std::set<std::string> documented;
    for (const auto& line : settings) {
        auto row = cells(line);
        if (row.size() >= 2 && starts_with(row[0], "`-"))
            documented.insert(row[0]);
    }
    const auto flags = command_line::describe_flags();
    ASSERT_FALSE(flags.empty());
    for (const auto& flag : flags) {
        // The flag as both texts must spell it: the name platform with the value word NAME gives
        // "--platform NAME", and a flag without a value has no trailing space.
        const std::string form = "--" + std::string(flag.name) + (flag.value.empty() ? "" : " ") +
                                 std::string(flag.value);
        // A short_name of zero means that the flag has no short form, and the string stays empty.
        const std::string short_form = flag.short_name ? std::string("-") + flag.short_name : std::string();
        SCOPED_TRACE(form);

        // In --help: the flag's entry runs to the next flag's.
        const std::string listed = short_form.empty() ? "  " + form : "  " + short_form + ", " + form;
        const auto at = help.find(listed);
        ASSERT_NE(at, std::string::npos) << listed << "\nnot in --help:\n" << help;
        // The search starts at at + 1 so that it finds the next entry and not this one. For the
        // last flag find returns npos, and the count that is left is still larger than the rest of
        // the text, so substr stops at the end of the help.
        const std::string entry = help.substr(at, help.find("\n  -", at + 1) - at);
        if (!flag.shown_default.empty()) {
            EXPECT_NE(entry.find("[" + flag.shown_default + "]"), std::string::npos) << entry;
        }

        // In the page: a row of its own, its default in the second cell.
        const std::string cell = (short_form.empty() ? "" : "`" + short_form + "`, ") + "`" + form + "`";
        // The whole cell has to be equal, so a changed value word or a missing short form in the
        // page counts as a missing row.
        auto row = std::find_if(settings.begin(), settings.end(), [&](const std::string& line) {
            auto c = cells(line);
            return !c.empty() && c[0] == cell;
        });
        ASSERT_NE(row, settings.end()) << "no row | " << cell << " | in the settings table of " << kDocs;
        documented.erase(cell);
        const auto row_cells = cells(*row);
        // The cells are the flag, its default and the text about it. The default may stand bare or
        // in backquotes.
        ASSERT_GE(row_cells.size(), 3u) << *row;
        if (!flag.shown_default.empty()) {
            EXPECT_TRUE(row_cells[1] == flag.shown_default || row_cells[1] == "`" + flag.shown_default + "`")
                << "the default is " << flag.shown_default << ", not as in: " << *row;
        }
    }
    for (const auto& stale : documented)
        ADD_FAILURE() << "the settings table has " << stale << ", which the parser does not know";
}

TEST(Docs, EveryExitStatusOfTheHelpIsInTheTable)
{
    const std::string help = help_text();
    const auto statuses = section(lines_of(test::read_file(kDocs)), "## Exit statuses");
    // Two spaces, digits and two more spaces at the start of a line mark a status in the help.
    // Wrapped lines of its description do not fit the pattern and are passed over.
    const std::regex listed("^  ([0-9]+)  ");
    // Only the text from this title on is scanned, so that a number in the flag entries above it
    // cannot pass for a status.
    const auto listing = help.find("Exit status:");
    ASSERT_NE(listing, std::string::npos) << help;
    int found = 0;
    for (const auto& line : lines_of(help.substr(listing))) {
        std::smatch m;
        if (!std::regex_search(line, m, listed))
            continue;
        ++found;
        EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(),
                                [&](const std::string& l) {
                                    auto c = cells(l);
                                    return !c.empty() && c[0] == m[1].str();
                                }))
            << "exit status " << m[1] << " is not in the table of " << kDocs;
    }
    // If the layout of the help changed and the pattern matched nothing, the loop would check
    // nothing and the test would pass. This count prevents that.
    EXPECT_GT(found, 0) << "no exit status in --help:\n" << help;
}

TEST(Docs, EveryScriptCommandHasASectionWhoseExamplesParseToIt)
{
    const auto reference = section(lines_of(test::read_file(kDocs)), "## Script reference");
    ASSERT_FALSE(reference.empty()) << "no ## Script reference in " << kDocs;
    const auto examples = play_examples(reference);
    const auto names = scripting::script_command_names();
    ASSERT_FALSE(names.empty());

    std::vector<scripting::ScriptCommand> parsed;
    std::set<std::string> headings_used;
    for (const auto& example : examples) {
        SCOPED_TRACE(example.heading + ": " + example.line);
        auto command = scripting::parse_script_line(example.line);
        ASSERT_TRUE(command.ok()) << command.error();
        // There are two layers here: the result says whether the line parsed, and the optional
        // inside it whether the line holds a command. A line can parse and hold none, and then it
        // counts as no example.
        if (!*command)
            continue;
        // An example shows the command its section is about.
        const auto own = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
            // The name must be followed by a space or by the closing backquote, so "### `click
            // PATH`" belongs to click, and a command whose name is only the start of another does
            // not claim its section.
            return starts_with(example.heading, "### `" + name + " ") ||
                   starts_with(example.heading, "### `" + name + "`");
        });
        ASSERT_NE(own, names.end()) << "the section names no command of the parser";
        EXPECT_TRUE(runs((*command)->source, *own)) << "an example of another command than " << *own;
        // A name is entered only once an example under its heading has parsed. A section without a
        // ```play example is thus reported as missing, just as if there were no heading.
        headings_used.insert(*own);
        parsed.push_back(**command);
    }
    for (const auto& name : names)
        EXPECT_TRUE(headings_used.count(name)) << "no ### `" << name << " ...` section with an example";
    // Checked apart from the names, because the names come from the parser's table and the kinds
    // from the variant. An alternative that no example reaches is found here even when every name
    // has its section.
    for (const auto& kind : kinds_missing(parsed))
        ADD_FAILURE() << "no example in the script reference parses to " << kind;
}

TEST(Docs, TheFirstScriptPasses)
{
    const auto examples = play_examples(section(lines_of(test::read_file(kDocs)), "## A first script"));
    ASSERT_FALSE(examples.empty()) << "no ```play block under ## A first script";
    std::string script;
    // All play blocks of the section are joined into one script in the order of the page, so a
    // later block goes on where the one before it stopped.
    for (const auto& e : examples)
        script += e.line + "\n";
    test::TempDir dir;
    test::write_file(dir / "first.play", script);
    // As the page runs it, with folders of the test's own.
    auto run = test::run_app({"--assets", kSource + "/assets", "--scenes", kSource + "/scenes", "--data", dir / "data",
                              "--gallery", dir / "gallery", "play", dir / "first.play"},
                             dir / "out.txt");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("first.play: passed"), std::string::npos) << run.out;
}

// The scripts the tests run: tests/e2e/ on the shipped scenes, and
// tests/e2e/served/ against a local server (served_scripts_test.cpp).
std::vector<std::string> test_scripts()
{
    std::vector<std::string> files;
    // directory_iterator does not go into subfolders, so served has to be listed by itself. A
    // missing folder makes it throw, which fails the test.
    for (const auto& folder : {fs::path(ADDON_TEST_DIR) / "e2e", fs::path(ADDON_TEST_DIR) / "e2e/served"})
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".play")
                files.push_back(entry.path().string());
    // The order of directory entries is unspecified; sorting makes the scripts come in the same
    // order on every run.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(Docs, EveryScriptCommandIsRunByATestScript)
{
    std::vector<scripting::ScriptCommand> run;
    for (const auto& file : test_scripts()) {
        // The scripts are only parsed here, not run, so this test needs neither the scenes nor a
        // server.
        auto script = scripting::parse_script(test::read_file(file), file);
        ASSERT_TRUE(script.ok()) << script.error();
        run.insert(run.end(), script->commands.begin(), script->commands.end());
    }
    ASSERT_FALSE(run.empty());
    for (const auto& name : scripting::script_command_names())
        EXPECT_TRUE(std::any_of(run.begin(), run.end(),
                                [&](const scripting::ScriptCommand& c) { return runs(c.source, name); }))
            << "no script in tests/e2e/ runs " << name;
    for (const auto& kind : kinds_missing(run))
        ADD_FAILURE() << "no script in tests/e2e/ runs a " << kind;
}

TEST(Docs, EveryHostEventTheHostRecordsIsInTheTraceTable)
{
    const auto trace = section(lines_of(test::read_file(kDocs)), "## The trace");
    ASSERT_FALSE(trace.empty()) << "no ## The trace in " << kDocs;
    // Finds calls that give the event as a string literal: .record("scene-loaded" yields
    // scene-loaded. The name must consist of lower-case letters and hyphens and directly follow
    // the opening parenthesis, so an event recorded through a variable or after a line break is
    // not seen.
    const std::regex recorded(R"(\.record\("([a-z-]+)\")");
    std::set<std::string> events;
    for (const auto& entry : fs::recursive_directory_iterator(kSource + "/src")) {
        if (entry.path().extension() != ".cpp")
            continue;
        // The iterator and its matches point into this string, so it must be a named variable that
        // outlives the loop below.
        const std::string text = test::read_file(entry.path().string());
        for (std::sregex_iterator m(text.begin(), text.end(), recorded), end; m != end; ++m)
            events.insert((*m)[1].str());
    }
    // The scan itself must see the events it is there for.
    ASSERT_TRUE(events.count("scene-loaded") && events.count("open-content")) << "the scan of src/ found too little";
    for (const auto& event : events)
        EXPECT_TRUE(std::any_of(trace.begin(), trace.end(),
                                [&](const std::string& line) {
                                    auto c = cells(line);
                                    return !c.empty() && c[0] == "`" + event + "`";
                                }))
            << "the host event " << event << " is not in the trace table of " << kDocs;
}

// What the tour wrote, each folder's files by their path inside it, sorted.
std::vector<std::string> files_in(const fs::path& folder)
{
    std::vector<std::string> out;
    // A folder that was never made gives an empty list where the iterator would throw; the test
    // then fails on its own check for an empty list.
    if (!fs::is_directory(folder))
        return out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            out.push_back(fs::relative(entry.path(), folder).string());
    std::sort(out.begin(), out.end());
    return out;
}

// The line of the tour's listing that starts with `folder`.
std::string listing_line(const std::vector<std::string>& tour, const std::string& folder)
{
    // The listing is indented by four spaces, and the space after the folder is part of the match.
    // Only the first such line is returned, so everything said of a folder has to stand on that
    // one line; with none the result is an empty string.
    for (const auto& line : tour)
        if (starts_with(line, "    " + folder + " "))
            return line;
    return {};
}

TEST(Docs, TheTourWritesTheFilesItsSectionLists)
{
    const auto tour = section(lines_of(test::read_file(kDocs)), "## The headless tour");
    ASSERT_FALSE(tour.empty()) << "no ## The headless tour in " << kDocs;
    test::TempDir dir;
    // With both folders given the tour writes beside the data folder; the
    // system language is English, so its other language is Russian.
    auto run = test::run_app({"--data", dir / "data", "--gallery", dir / "gallery", "--language", "en", "tour"},
                             dir / "out.txt", {"TMPDIR=" + (dir / "")});
    ASSERT_EQ(run.status, 0) << run.out;
    const auto shots = files_in(fs::path(dir / "screenshots"));
    ASSERT_FALSE(shots.empty()) << run.out;

    const struct {
        std::string folder;
        std::vector<std::string> files;
    } folders[] = {
        {"data/", files_in(fs::path(dir / "data"))},
        {"gallery/", files_in(fs::path(dir / "gallery"))},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(f.folder);
        const auto line = listing_line(tour, f.folder);
        ASSERT_FALSE(line.empty()) << "the tour's listing has no line for " << f.folder;
        // An empty folder would let the loop below pass without having compared anything.
        ASSERT_FALSE(f.files.empty());
        for (const auto& file : f.files)
            EXPECT_NE(line.find(file), std::string::npos)
                << "the tour wrote " << f.folder << file << ", not in: " << line;
    }

    // "N screenshots, FIRST to LAST", and the names the line gives are files
    // the tour wrote, but for the one a Russian system gets in place of one.
    const auto line = listing_line(tour, "screenshots/");
    // The matches are iterators into line, so line must not change or go away while m is in use.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(([0-9]+) pictures?, (\S+\.png) to (\S+\.png))")))
        << "the screenshots line says no \"N pictures, FIRST to LAST\": " << line;
    // The count covers every file in the folder, so any other file the tour left there would make
    // it differ. First and last go by sorted file name.
    EXPECT_EQ(m[1].str(), std::to_string(shots.size())) << line;
    EXPECT_EQ(m[2].str(), shots.front()) << line;
    EXPECT_EQ(m[3].str(), shots.back()) << line;
    // The second group catches a name followed by " in place of". Such a file is one that this
    // English run does not make, so the loop skips it and looks only for the others.
    const std::regex named(R"(([0-9]{2}-[a-z-]+\.png)( in place of)?)");
    for (std::sregex_iterator it(line.begin(), line.end(), named), end; it != end; ++it) {
        if (!(*it)[2].matched) {
            // binary_search needs sorted input, which files_in provides.
            EXPECT_TRUE(std::binary_search(shots.begin(), shots.end(), (*it)[1].str()))
                << "the tour wrote no " << (*it)[1] << "; it wrote " << shots.front() << " to " << shots.back();
        }
    }
}

// The words of a command line quoted in the page, as arguments.
std::vector<std::string> words_of(const std::string& text)
{
    // Splits at white space only and knows no quoting, so an argument in an example of the page
    // cannot contain a space.
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

TEST(Docs, AFlagNamedTwiceDoesWhatTheSettingsSay)
{
    std::string settings;
    // Line ends are put back so that a blank line shows up as "\n\n", which marks the end of the
    // paragraph below.
    for (const auto& line : section(lines_of(test::read_file(kDocs)), "## Settings"))
        settings += line + "\n";
    const auto twice = settings.find("named twice");
    ASSERT_NE(twice, std::string::npos) << "the settings section says nothing of a flag named twice";
    std::string said = settings.substr(twice, settings.find("\n\n", twice) - twice);
    // The page wraps its lines, and the pattern below has plain spaces. Turning line ends into
    // spaces lets it find a claim that runs over two lines.
    std::replace(said.begin(), said.end(), '\n', ' ');

    // Each quoted command line is either refused or starts at a scene.
    test::TempDir dir;
    test::write_file(dir / "scene.play", "");
    int refused = 0, kept = 0;
    // Group 1 is the quoted command line and group 3 the scene number, which takes part only in
    // the "starts at scene" form. An empty group 3 therefore means that the page says the line is
    // refused.
    const std::regex claim(R"(`([^`]+)` (is refused|starts at scene ([0-9]+)))");
    for (std::sregex_iterator it(said.begin(), said.end(), claim), end; it != end; ++it) {
        const auto& c = *it;
        SCOPED_TRACE(c[0].str());
        auto args = words_of(c[1].str());
        // Named twice: the page's examples are there to show that.
        ASSERT_GE(args.size(), 4u);
        // The words are expected as flag, value, flag, value, so the two flags stand at 0 and 2.
        EXPECT_EQ(args[0], args[2]) << "the example does not name one flag twice";
        const bool refuse = c[3].str().empty();
        std::vector<std::string> run_args = {"--data", dir / "data", "--gallery", dir / "gallery"};
        run_args.insert(run_args.end(), args.begin(), args.end());
        if (refuse) {
            run_args.push_back("check");
        } else {
            // The script is written anew for each claim. For "starts at scene 3" it is "expect
            // scene 3", so status 0 shows that the program really took the value the page says it
            // does.
            test::write_file(dir / "scene.play", "expect scene " + c[3].str() + "\n");
            run_args.insert(run_args.end(), {"play", dir / "scene.play"});
        }
        const auto run = test::run_app(run_args, dir / "out.txt");
        // Status 2 is the refusal of a command line, the same that an unknown flag gets in the
        // first test; a script that passes ends with 0.
        EXPECT_EQ(run.status, refuse ? 2 : 0) << run.out;
        // The conditional yields one of the two counters itself, not a copy, so the increment
        // reaches it. Both must end above zero, which makes the page show one example of each
        // outcome at least.
        ++(refuse ? refused : kept);
    }
    EXPECT_GT(refused, 0) << "no example of a refused value: " << said;
    EXPECT_GT(kept, 0) << "no example of the value that counts: " << said;
}

TEST(Docs, TheHelpNamesTheLocaleFormsTheLanguageTakes)
{
    const std::string help = help_text();
    const auto at = help.find("  --language ");
    ASSERT_NE(at, std::string::npos) << help;
    const std::string entry = help.substr(at, help.find("\n  -", at + 1) - at);
    // Two small letters, an underscore, two capitals and the suffix, as in de_DE.UTF-8. Its first
    // two letters are the language code that the check below compares with.
    const std::regex locale(R"([a-z]{2}_[A-Z]{2}\.UTF-8)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(entry, m, locale)) << "--help names no locale form for --language:\n" << entry;
    // The form named is one the parser takes, for the language it names.
    auto line = command_line::parse_settings(std::vector<std::string>{"--language", m[0].str()},
                                             command_line::DefaultDirs{}, command_line::Environment{});
    // The directories and the environment passed in are default-constructed, so the locale
    // variables of the machine running the test are not handed to the parser.
    ASSERT_TRUE(line.ok()) << line.error();
    EXPECT_EQ(line->settings.language, platform::language_from_code(m[0].str().substr(0, 2)));
    // Without this, the comparison above would also hold when both sides came out as unknown.
    EXPECT_NE(line->settings.language, platform::SystemLanguage::unknown);
}

TEST(Docs, ThePlatformsWithoutABackKeyAreTheOnesThePageNames)
{
    const auto settings = section(lines_of(test::read_file(kDocs)), "## Settings");
    const auto row = std::find_if(settings.begin(), settings.end(), [](const std::string& line) {
        auto c = cells(line);
        return !c.empty() && c[0] == "`--platform NAME`";
    });
    ASSERT_NE(row, settings.end());
    // at() throws when the row has fewer than three cells, which ends the test as a failure
    // instead of reading past the end.
    const std::string text = cells(*row).at(2);
    // The platform names of the row, then those its clause on the back key
    // names, after the semicolon.
    const auto semicolon = text.find(';');
    ASSERT_NE(semicolon, std::string::npos) << "the --platform row says nothing of the back key: " << *row;
    // The text before the semicolon lists the platforms, and the rest says which of them have no
    // back key.
    const std::string names = text.substr(0, semicolon), clause = text.substr(semicolon);
    ASSERT_NE(clause.find("back key"), std::string::npos)
        << "the --platform row says nothing of the back key: " << *row;
    const std::regex quoted("`([a-z-]+)`");
    std::vector<std::string> platforms;
    for (std::sregex_iterator it(names.begin(), names.end(), quoted), end; it != end; ++it)
        platforms.push_back((*it)[1].str());
    // The clause may quote other words as well, so only those that the first half names as
    // platforms are kept.
    std::set<std::string> said_without;
    for (std::sregex_iterator it(clause.begin(), clause.end(), quoted), end; it != end; ++it)
        if (std::find(platforms.begin(), platforms.end(), (*it)[1].str()) != platforms.end())
            said_without.insert((*it)[1].str());
    ASSERT_GE(platforms.size(), 4u) << *row;

    // On each platform: a screen reached from the catalogue, then the back
    // key. Where there is none, the screen stays.
    test::TempDir dir;
    // The last line expects that main/s4 is still shown two frames after back. The script thus
    // passes where the key does nothing and fails where it leaves the screen.
    test::write_file(dir / "back.play",
                     "wait 15.1\nclick main/rate/panel/x\nclick main/s2/skins\nexpect shown main/s4\n"
                     "back\nframes 2\nexpect shown main/s4\n");
    std::set<std::string> measured_without;
    for (const auto& platform : platforms) {
        SCOPED_TRACE(platform);
        const auto run = test::run_app({"--data", dir / "data", "--gallery", dir / "gallery", "--ads", "instant",
                                        "--platform", platform, "--scene", "2", "play", dir / "back.play"},
                                       dir / "out.txt");
        // Status 0 is a script that passed and 1 one whose expectation failed, and both are
        // answers here. Any other status means the run gave no answer, so the test stops.
        ASSERT_TRUE(run.status == 0 || run.status == 1) << run.out;
        if (run.status == 0)
            measured_without.insert(platform);
    }
    // An earlier step of the script that failed would give status 1 too and look like a working
    // back key. If that happened on every platform the set would be empty, which this line
    // catches.
    EXPECT_FALSE(measured_without.empty());
    // Both directions count: a platform the page leaves out and one it names wrongly each make the
    // sets differ.
    EXPECT_EQ(said_without, measured_without) << "the --platform row: " << *row;
}

// The map of the screens as the app holds them: each scene of scenes.json
// loaded by the real program in English and dumped after its first frame,
// its buttons grouped by the child of the scene root they stand in (a
// screen of main.json), each with the words it shows and what it calls.
std::string call_text(const std::string& call)
{
    // "main:Tarnowick::Ads::Controller.LoadScene(main/s3)": the type by its
    // last name, the node it is on only when that is not the scene root.
    const auto colon = call.find(':');
    std::string on = call.substr(0, colon);
    std::string rest = call.substr(colon + 1);
    // The dot between type and operation bounds the search for the last "::", so one inside the
    // argument is not taken for part of the type. For the example above the result is
    // `Controller.LoadScene(main/s3)`, without the node, since "main" has no slash. A call on
    // main/s3 would get "`main/s3`: " in front.
    const auto dot = rest.find('.');
    const auto last = rest.rfind("::", dot);
    if (last != std::string::npos)
        rest = rest.substr(last + 2);
    return on.find('/') == std::string::npos ? "`" + rest + "`" : "`" + on + "`: `" + rest + "`";
}

std::string screen_map()
{
    const auto list = nlohmann::json::parse(test::read_file(kSource + "/scenes/scenes.json"));
    std::vector<std::pair<int, std::string>> scenes;
    // The index arrives as a string, and in string order "10" comes before "2". Converting it to a
    // number and sorting afterwards puts the scenes of the page in numeric order.
    for (const auto& [index, file] : list.at("scenes").items())
        scenes.emplace_back(std::stoi(index), file.get<std::string>());
    std::sort(scenes.begin(), scenes.end());

    test::TempDir dir;
    test::write_file(dir / "dump.play", "frames 1\ndump\n");
    // This text is part of the page that is compared line by line, so any change to its wording or
    // line breaks makes the test fail until the page is written again.
    std::string out =
        "# The screens and their buttons\n\n"
        "Every button of every scene, by the node path a `play` script taps\n"
        "(`click PATH`), with the words it shows in English when its scene has\n"
        "just loaded and what it calls, each call as\n"
        "`Type.Operation(ARG)` (with the node it reaches when that is not the\n"
        "scene root). The buttons of `main.json` are grouped by its screens,\n"
        "the children of `main`, of which one shows at a time. The page is\n"
        "written from the scenes as the program loads them, by\n"
        "`tests/cli/docs_test.cpp`, and the docs test fails while it differs\n"
        "from them; after a change to the scenes\n"
        "`ADDON_WRITE_DOCS=1 ctest --preset default -R Docs.TheScreenMapIsTheScenes`\n"
        "writes it again. `addon-app play` with `dump` shows the same nodes\n"
        "with all their state ([commands.md](commands.md)).\n";
    for (const auto& [index, file] : scenes) {
        // Each scene gets a trace file of its own, so the nodes of one are never read as those of
        // another.
        const std::string trace = dir / ("scene" + std::to_string(index) + ".jsonl");
        const auto run = test::run_app({"--assets", kSource + "/assets", "--scenes", kSource + "/scenes", "--data",
                                        dir / "data", "--gallery", dir / "gallery", "--language", "en", "--scene",
                                        std::to_string(index), "--trace", trace, "play", dir / "dump.play"},
                                       dir / "out.txt");
        EXPECT_EQ(run.status, 0) << run.out;
        std::vector<nlohmann::json> nodes;
        for (const auto& line : lines_of(test::read_file(trace))) {
            auto record = nlohmann::json::parse(line);
            // The trace holds other records besides the dumped nodes. value() with a default lets
            // a record without "kind" pass by, where at() would throw.
            if (record.value("kind", "") == "node")
                nodes.push_back(std::move(record));
        }
        if (nodes.empty())
            continue;
        // The first node of the dump is taken for the root of the scene. The grouping below
        // measures paths from its length, so it relies on the root being dumped first.
        const std::string root = nodes.front().at("path");
        out += "\n## Scene " + std::to_string(index) + ": `" + file + "`\n";
        // The words under a node: its labels' texts, in tree order.
        auto words_under = [&](const std::string& path) {
            std::string words;
            for (const auto& node : nodes) {
                const std::string p = node.at("path");
                std::string text = node.value("text", "");
                const auto first = text.find_first_not_of(' ');
                text = first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
                // The slash after the path keeps main/s2 from collecting the words of main/s20. A
                // node's own text counts as well, and two texts "Play" and "3" come out as "Play /
                // 3"; texts that are empty or only spaces are left out.
                if ((p == path || starts_with(p, path + "/")) && !text.empty())
                    words += (words.empty() ? "" : " / ") + text;
            }
            return words.empty() ? std::string("(no text)") : words;
        };
        // No node path is "-", so the first button always differs from it and opens a heading with
        // its table.
        std::string group = "-";
        bool any = false;
        for (const auto& node : nodes) {
            if (!node.contains("calls"))
                continue;
            const std::string path = node.at("path");
            // Finds the slash after the root's child. With the root "main" the search in
            // "main/s2/skins" starts at 5 and stops at 7, so the group is "main/s2". For "main/x",
            // or the root itself, nothing is found and the button is grouped under the root.
            const auto second = path.find('/', root.size() + 1);
            const std::string here = second == std::string::npos ? root : path.substr(0, second);
            // A heading is written whenever the group changes, not once per group, so the nodes of
            // one screen have to follow each other in the dump to share a table.
            if (here != group) {
                group = here;
                std::string title;
                // A screen takes its title from the text of its child named header; one without
                // that child gets a heading of the path alone.
                for (const auto& n : nodes)
                    if (n.at("path") == group + "/header")
                        title = n.value("text", "");
                out += "\n### `" + group + "`" + (title.empty() ? "" : ": " + title) + "\n\n";
                out += "| button | shows | calls |\n|---|---|---|\n";
            }
            std::string calls;
            for (const auto& call : node.at("calls"))
                calls += (calls.empty() ? "" : ", ") + call_text(call.get<std::string>());
            out += "| `" + path + "` | " + words_under(path) + " | " + calls + " |\n";
            any = true;
        }
        // Reached only by a scene that has nodes of which none calls anything. A scene with no
        // nodes was skipped above and has no heading at all.
        if (!any)
            out += "\nNo buttons: the scene moves on by itself.\n";
    }
    return out;
}

TEST(Docs, TheScreenMapIsTheScenes)
{
    const std::string map = screen_map();
    // Stands before the write on purpose: if the runs failed and the map came out empty or cut
    // short, the test ends here and the page on disk is not overwritten.
    ASSERT_NE(map.find("`main/s2/skins`"), std::string::npos) << map;
    // Only the value "1" writes the page. Nothing is compared in that case, so it takes a second
    // run without the variable to check the page.
    if (const char* write = std::getenv("ADDON_WRITE_DOCS"); write && std::string(write) == "1") {
        test::write_file(kScreens, map);
        return;
    }
    const auto want = lines_of(map);
    const auto have = lines_of(fs::exists(kScreens) ? test::read_file(kScreens) : std::string());
    // Runs to the end of the longer text, so lines left over at the end of either one are found
    // too. The first difference ends the test, because after an inserted line everything below it
    // would differ as well.
    for (std::size_t i = 0; i < std::max(want.size(), have.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "(end of the page)";
        const std::string h = i < have.size() ? have[i] : "(end of the page)";
        ASSERT_EQ(h, w) << kScreens << ":" << i + 1 << " differs from the scenes; "
                        << "ADDON_WRITE_DOCS=1 ctest --preset default -R Docs.TheScreenMapIsTheScenes writes it again";
    }
}

} // namespace
