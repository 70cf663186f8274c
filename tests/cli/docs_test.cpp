// The user's page, docs/commands.md, held to the program: the flags of the
// parser's table in --help and in the page with their defaults, the script
// commands of the parser's table each with a section and examples that
// parse, a first script that runs, every command run by an end-to-end
// script, and every host event in the trace's table.
#include "cli/app_runner.h"
#include "command_line/command_line.h"
#include "scripting/script.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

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

const std::string kSource = ADDON_SOURCE_DIR;
const std::string kDocs = kSource + "/docs/commands.md";

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The lines under a heading, up to the next heading of the same or a higher
// level. A script comment inside a code block is no heading.
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& heading)
{
    const auto level = heading.find(' ');
    std::vector<std::string> out;
    bool inside = false, in_fence = false;
    for (const auto& line : lines) {
        if (starts_with(line, "```"))
            in_fence = !in_fence;
        const auto hashes = line.find_first_not_of('#');
        const bool is_heading = !in_fence && hashes != std::string::npos && hashes > 0 && line[hashes] == ' ';
        if (inside) {
            if (is_heading && hashes <= level)
                break;
            out.push_back(line);
        } else if (is_heading && line == heading) {
            inside = true;
        }
    }
    return out;
}

// The lines of the ```play blocks among `lines`, with the ### heading each is under.
struct Example {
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
            in_play = !in_fence && line == "```play";
            in_fence = !in_fence;
            continue;
        }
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
    std::istringstream in(line.substr(1));
    for (std::string cell; std::getline(in, cell, '|');) {
        const auto first = cell.find_first_not_of(' ');
        const auto last = cell.find_last_not_of(' ');
        out.push_back(first == std::string::npos ? std::string() : cell.substr(first, last - first + 1));
    }
    return out;
}

// The command a script line starts with, as the parser's table names it.
bool runs(const std::string& source, const std::string& name)
{
    return source == name || starts_with(source, name + " ");
}

std::string demangled(const char* name)
{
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
const std::vector<std::string> kCommandKinds =
    command_kinds(std::make_index_sequence<std::variant_size_v<scripting::Command>>());

// Every alternative of scripting::Command that none of `commands` is.
std::vector<std::string> kinds_missing(const std::vector<scripting::ScriptCommand>& commands)
{
    std::set<std::size_t> seen;
    for (const auto& c : commands)
        seen.insert(c.what.index());
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < kCommandKinds.size(); ++i)
        if (!seen.count(i))
            missing.push_back(kCommandKinds[i]);
    return missing;
}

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

    std::set<std::string> documented;
    for (const auto& line : settings) {
        auto row = cells(line);
        if (row.size() >= 2 && starts_with(row[0], "`-"))
            documented.insert(row[0]);
    }
    const auto flags = command_line::describe_flags();
    ASSERT_FALSE(flags.empty());
    for (const auto& flag : flags) {
        const std::string form = "--" + std::string(flag.name) + (flag.value.empty() ? "" : " ") +
                                 std::string(flag.value);
        const std::string short_form = flag.short_name ? std::string("-") + flag.short_name : std::string();
        SCOPED_TRACE(form);

        // In --help: the flag's entry runs to the next flag's.
        const std::string listed = short_form.empty() ? "  " + form : "  " + short_form + ", " + form;
        const auto at = help.find(listed);
        ASSERT_NE(at, std::string::npos) << listed << "\nnot in --help:\n" << help;
        const std::string entry = help.substr(at, help.find("\n  -", at + 1) - at);
        if (!flag.shown_default.empty()) {
            EXPECT_NE(entry.find("[" + flag.shown_default + "]"), std::string::npos) << entry;
        }

        // In the page: a row of its own, its default in the second cell.
        const std::string cell = (short_form.empty() ? "" : "`" + short_form + "`, ") + "`" + form + "`";
        auto row = std::find_if(settings.begin(), settings.end(), [&](const std::string& line) {
            auto c = cells(line);
            return !c.empty() && c[0] == cell;
        });
        ASSERT_NE(row, settings.end()) << "no row | " << cell << " | in the settings table of " << kDocs;
        documented.erase(cell);
        const auto row_cells = cells(*row);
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
    const std::regex listed("^  ([0-9]+)  ");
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
        if (!*command)
            continue;
        // An example shows the command its section is about.
        const auto own = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
            return starts_with(example.heading, "### `" + name + " ") ||
                   starts_with(example.heading, "### `" + name + "`");
        });
        ASSERT_NE(own, names.end()) << "the section names no command of the parser";
        EXPECT_TRUE(runs((*command)->source, *own)) << "an example of another command than " << *own;
        headings_used.insert(*own);
        parsed.push_back(**command);
    }
    for (const auto& name : names)
        EXPECT_TRUE(headings_used.count(name)) << "no ### `" << name << " ...` section with an example";
    for (const auto& kind : kinds_missing(parsed))
        ADD_FAILURE() << "no example in the script reference parses to " << kind;
}

TEST(Docs, TheFirstScriptPasses)
{
    const auto examples = play_examples(section(lines_of(test::read_file(kDocs)), "## A first script"));
    ASSERT_FALSE(examples.empty()) << "no ```play block under ## A first script";
    std::string script;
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
    for (const auto& folder : {fs::path(ADDON_TEST_DIR) / "e2e", fs::path(ADDON_TEST_DIR) / "e2e/served"})
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".play")
                files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(Docs, EveryScriptCommandIsRunByATestScript)
{
    std::vector<scripting::ScriptCommand> run;
    for (const auto& file : test_scripts()) {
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
    const std::regex recorded(R"(\.record\("([a-z-]+)\")");
    std::set<std::string> events;
    for (const auto& entry : fs::recursive_directory_iterator(kSource + "/src")) {
        if (entry.path().extension() != ".cpp")
            continue;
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

} // namespace
