/*
 * Runs a parsed script against a host, command by command, and turns the outcome into an exit
 * status. play_script sets things up in a fixed order (folders, data folder, host, event listener,
 * first scene) and then hands the script to a ScriptPlayer. Its play() loops over run(), which
 * acts on the app or tests its state; wait and frames move time on through step(). When run()
 * returns false, the status and message are already in the PlayResult that play() passed in, and
 * the loop ends there.
 */
#include "cli/player.h"

#include "cli/exit_status.h"
#include "cli/folder_check.h"
#include "cli/node_dump.h"

#if defined(ADDON_HAVE_FRONT)
#include "front/screenshot.h"
#endif

#include <filesystem>
#include <iomanip>
#include <sstream>

namespace cli {
namespace {

// Puts a backslash before quotes and backslashes, so the end of the value stays visible in a
// message: say "hi" becomes "say \"hi\"".
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

// Settled when the program is compiled, by the same macro that guards the include and the call of
// save_screenshot.
bool screenshots_available()
{
#if defined(ADDON_HAVE_FRONT)
    return true;
#else
    return false;
#endif
}

void ScriptPlayer::step()
{
    // On virtual time a transfer takes no time at all: a fetch started in one
    // frame is complete in the next, however long the disk or network took.
    // That keeps runs repeatable from one machine to the next.
    if (m_host.fetch().in_flight() > 0)
        m_host.fetch().wait_idle();
    m_host.runtime().frame();
}

// Runs whole frames until the clock reaches the target, so it may end a little past it: if a frame
// lasts 40 ms, a wait of 0.1 s runs three and ends at 120 ms. Zero or negative seconds run no
// frame.
void ScriptPlayer::advance_seconds(double seconds)
{
    auto& runtime = m_host.runtime();
    // Once the app has quit, time stands still: there is nothing left to run.
    const auto target = runtime.now_us() + static_cast<std::int64_t>(std::llround(seconds * 1'000'000.0));
    while (runtime.now_us() < target && !runtime.quit_requested())
        step();
}

// Quit is tested before each frame, so an app that quits in the second of ten frames gets no
// third.
void ScriptPlayer::advance_frames(int count)
{
    auto& runtime = m_host.runtime();
    for (int i = 0; i < count && !runtime.quit_requested(); ++i)
        step();
}

// Writes one JSON record per node, to the trace when the host has one and otherwise to the output.
// With no scene it writes nothing, and the command still passes.
void ScriptPlayer::dump()
{
    auto* scene = m_host.runtime().scene();
    if (!scene)
        return;
    auto nodes = describe_scene(*scene);
    auto* trace = m_host.trace();
    for (auto& node : nodes) {
        if (trace) {
            trace->write(std::move(node), m_host.runtime().now_us());
        } else {
            // The printed record gets its time here, while the trace writer is handed the time as
            // an argument.
            node["t"] = host::TraceWriter::seconds(m_host.runtime().now_us());
            // An indent of -1 keeps each record on one line. The replace handler swaps invalid
            // UTF-8 for a replacement character, where the default handler would throw and end the
            // run.
            m_out << node.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        }
    }
}

PlayResult ScriptPlayer::play(const Script& script)
{
    PlayResult result;
    for (const auto& command : script.commands)
        if (!run(script, command, result)) {
            // run() leaves the line to this loop, so it stays 0 when every command passes.
            result.line = command.line;
            return result;
        }
    m_out << script.file << ": passed (" << script.commands.size() << " commands, " << std::fixed
          << std::setprecision(3) << m_host.runtime().now_seconds() << " s of app time)" << std::endl;
    return result;
}

// Returns true to go on with the next command. A false return comes through one of the two lambdas
// below, which fill in the result: script_error for a command that could not be carried out,
// failed for an expectation that did not hold.
bool ScriptPlayer::run(const Script& script, const ScriptCommand& c, PlayResult& result)
{
    auto& runtime = m_host.runtime();
    const std::string where = script.file + ":" + std::to_string(c.line) + ": ";
    auto script_error = [&](const std::string& why) {
        result.status = PlayStatus::script_error;
        result.message = where + why;
        return false;
    };
    // Unlike script_error, this adds the command's own source text, so the message shows what was
    // expected beside what was found.
    auto failed = [&](const std::string& why) {
        result.status = PlayStatus::expectation_failed;
        result.message = where + c.source + ": " + why;
        return false;
    };

    switch (c.kind) {
    case CommandKind::wait:
        advance_seconds(c.seconds);
        break;
    case CommandKind::frames:
        advance_frames(c.count);
        break;
    case CommandKind::click: {
        std::string why;
        if (!m_pointer.tap_button(c.path, &why))
            return script_error("click " + c.path + ": " + why);
        break;
    }
    case CommandKind::back:
        m_host.press_back();
        break;
    case CommandKind::tap:
        runtime.press_pointer();
        break;
    case CommandKind::tap_at:
        m_pointer.tap(c.x, c.y);
        break;
    case CommandKind::drag: {
        std::string why;
        if (!runtime.drag(c.path, 0, c.dy, &why))
            return script_error("drag " + c.path + ": " + why);
        break;
    }
    case CommandKind::language:
        m_host.app().set_language(platform::language_from_code(c.text));
        break;
    case CommandKind::ad: {
        auto& ads = m_host.ads();
        // Whatever is neither close nor finish goes to fail(). Each call's result says whether it
        // acted, and false ends the run as a script error.
        bool acted = c.ad == AdAction::close ? ads.close() : c.ad == AdAction::finish ? ads.finish() : ads.fail();
        if (!acted)
            return script_error(c.source + ": no full-screen ad is showing");
        break;
    }
    case CommandKind::pause:
        runtime.set_paused(true);
        break;
    case CommandKind::resume:
        runtime.set_paused(false);
        break;
    case CommandKind::screenshot: {
        // Without this test, a build that lacks the front would skip the guarded block below and
        // pass the command with no picture saved.
        if (!screenshots_available())
            return script_error("screenshots need the desktop front");
#if defined(ADDON_HAVE_FRONT)
        std::string why;
        if (!front::save_screenshot(m_host, c.path, why))
            return script_error("screenshot " + c.path + ": " + why);
        m_out << "screenshot " << c.path << std::endl;
#endif
        break;
    }
    case CommandKind::expect_shown:
    case CommandKind::expect_hidden: {
        // A missing node fails both expectations: expect_hidden needs a node that exists and is
        // not shown, so a mistyped path cannot pass as hidden.
        auto node = runtime.find_node(c.path);
        if (!node)
            return failed("there is no node at " + c.path);
        bool want = c.kind == CommandKind::expect_shown;
        if (node->shown_in_hierarchy() != want)
            return failed(c.path + (want ? " is hidden" : " is shown"));
        break;
    }
    case CommandKind::expect_text: {
        auto node = runtime.find_node(c.path);
        if (!node)
            return failed("there is no node at " + c.path);
        auto* label = node->label_part();
        if (!label)
            return failed(c.path + " has no label");
        // The whole text must match exactly; the failure quotes the actual text so that stray
        // spaces can be seen.
        if (label->text() != c.text)
            return failed("the text is " + quoted(label->text()));
        break;
    }
    case CommandKind::expect_scene:
        if (runtime.scene_index() != c.count)
            return failed("the scene is " + std::to_string(runtime.scene_index()));
        break;
    case CommandKind::expect_file: {
        const auto& settings = m_host.settings();
        auto file = std::filesystem::path(c.root == FileRoot::data ? settings.data_dir : settings.gallery_dir) / c.path;
        std::error_code ec;
        // A folder at this path does not count. With the error code, a path that cannot be
        // examined is reported as a failed expectation instead of throwing.
        if (!std::filesystem::is_regular_file(file, ec))
            return failed("there is no file " + file.string());
        break;
    }
    case CommandKind::expect_log:
        if (!m_host.log().contains(c.text))
            return failed("no log line has exactly this text");
        break;
    case CommandKind::expect_host: {
        auto& events = m_host.events();
        // With a value in the script, the event must have been recorded with that value; without
        // one, the event's name is enough. On failure the recorded values are listed, for example
        // "a", "b".
        bool found = c.has_value ? events.has(c.event, c.text) : events.has(c.event);
        if (!found) {
            auto values = events.values(c.event);
            std::string seen;
            for (const auto& v : values)
                seen += (seen.empty() ? "" : ", ") + quoted(v);
            return failed(values.empty() ? "no " + c.event + " event was recorded"
                                         : "the " + c.event + " events were " + seen);
        }
        break;
    }
    case CommandKind::dump:
        dump();
        break;
    }
    // Quitting does not fail the script: later commands still run, though wait and frames no
    // longer advance. The flag keeps this line from being printed again after each of them.
    if (runtime.quit_requested() && !m_quit_reported) {
        m_quit_reported = true;
        m_out << where << "the app quit at " << std::fixed << std::setprecision(3) << runtime.now_seconds() << " s"
              << std::endl;
    }
    return true;
}

// Returns the exit status and puts the reason for a failure on `err`. `outcome` may be null, and
// it is filled only once the script has been played: a run stopped earlier leaves it untouched.
int play_script(const host::Settings& settings, const platform::TypeRegistry& registry, const Script& script,
                std::ostream& out, std::ostream& err, PlayResult* outcome)
{
    auto stop = [&err](ExitStatus status, const std::string& why) {
        err << error_prefix << why << std::endl;
        return exit_code(status);
    };
    try {
        // Before anything is made: a run that cannot start leaves nothing behind.
        if (auto why = unusable_folder(settings))
            return stop(ExitStatus::could_not_start, *why);
        // The app's private folder exists on a phone before the app first runs.
        if (!settings.data_dir.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(settings.data_dir, ec);
            if (ec)
                return stop(ExitStatus::could_not_start,
                            "cannot make the data folder " + settings.data_dir + ": " + ec.message());
        }
        // Built inside the try, so an exception from starting the host becomes an exit status
        // through the handlers below.
        host::Host app(settings, registry, {host::TimeMode::virtual_time, host::ConsoleOutput::on});
        // Host events beside the log lines, so a person reading along sees what the app did.
        int listener = app.events().add_listener([&out](const host::HostEvent& e) {
            out << "[" << std::fixed << std::setprecision(3) << std::setw(8) << host::TraceWriter::seconds(e.t_us)
                << "] host " << e.event << (e.value.empty() ? "" : " ") << e.value << std::endl;
        });
        // Declared after the host, so it is destroyed first on every way out, early returns and
        // exceptions included: the listener is removed while the host's events still exist.
        struct Unlisten {
            host::HostEvents& events;
            int id;
            ~Unlisten() { events.remove_listener(id); }
        } unlisten{app.events(), listener};

        const auto& scenes = app.runtime().scene_list();
        if (scenes.empty())
            return stop(ExitStatus::could_not_start, "the scene folder " + settings.scenes_dir +
                                                         " cannot be used: its scenes.json names no scene");
        // Must come before the load below, whose failure message looks the scene up with at(),
        // which throws for an index not in the list.
        if (!scenes.count(settings.first_scene))
            return stop(ExitStatus::usage_error, "--scene " + std::to_string(settings.first_scene) +
                                                     ": the scene list names no such scene");
        if (!app.load_first_scene())
            return stop(ExitStatus::could_not_start, "the first scene, " + std::to_string(settings.first_scene) +
                                                         " (" + scenes.at(settings.first_scene) +
                                                         "), could not be loaded");
        ScriptPlayer player(app, out);
        auto result = player.play(script);
        if (result.status != PlayStatus::passed)
            err << error_prefix << result.message << std::endl;
        // Reached after a failed script too, so the trace is flushed up to the command that ended
        // the run.
        if (auto* trace = app.trace())
            trace->flush();
        if (outcome)
            *outcome = result;
        return result.exit_code();
    } catch (const host::HostError& e) {
        // A HostError's text is reported as it stands; other standard exceptions get the "the run
        // stopped" prefix. Both end with the usage status.
        return stop(ExitStatus::usage_error, e.what());
    } catch (const std::exception& e) {
        return stop(ExitStatus::usage_error, std::string("the run stopped: ") + e.what());
    }
}

} // namespace cli
