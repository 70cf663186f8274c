/*
 * Plays a parsed script against a host and turns the outcome into an exit status. A command is
 * started through a visitor, which either acts at once or arms m_advance; the resume() loop then
 * runs frames until that advance is over, closes the command and moves m_next on. Screenshots are
 * written while the script goes on: m_screenshots remembers which line took each, and a failed
 * write surfaces at a later check or at the end. play_script() puts the folder checks, the host
 * and the error lines of one whole run around this.
 */
#include "scripting/player.h"

#include "platform/console_text.h"
#include "scripting/exit_status.h"
#include "scripting/folder_check.h"
#include "scripting/node_dump.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <variant>

namespace scripting {
namespace {

// What a command that went as the script says returns.
PlayResult passed() { return {}; }

// Puts a backslash before quotes and backslashes, so that the end of the text cannot be mistaken:
// a"b is shown as "a\"b". Control characters pass through unchanged.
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

// An until_us of zero or more makes the clock the goal, a negative one the frame count. A quit
// request ends both kinds at once, so a long wait is not played out after the app has quit.
bool ScriptPlayer::advancing() const
{
    if (!m_advance.active || m_host.runtime().quit_requested())
        return false;
    return m_advance.until_us >= 0 ? m_host.runtime().now_us() < m_advance.until_us : m_advance.frames_left > 0;
}

// Runs one frame, or returns false without running it when a fetch is pending and this player may
// not block. On false no counter has moved, so the caller can simply ask again for the same frame.
bool ScriptPlayer::advance_one()
{
    // On virtual time a transfer takes no time at all: a fetch started in one
    // frame is complete in the next, however long the disk or network took.
    // That keeps runs repeatable from one machine to the next.
    auto& fetch = m_host.fetch();
    if (fetch.in_flight() > 0) {
        if (m_fetch_wait == FetchWait::block)
            fetch.wait_idle();
        else if (!fetch.wait_idle(std::chrono::milliseconds(0)))
            return false;
    }
    m_host.runtime().frame();
    // Counts down only from above zero, so a negative value would never reach the zero that
    // over_the_limit() stops on.
    if (m_frames_left > 0)
        --m_frames_left;
    if (m_advance.until_us < 0)
        --m_advance.frames_left;
    return true;
}

// Asked before each frame of an advance, not after it, so a command that uses up the last frame
// still passes. With 3 frames left, a command for 3 frames succeeds, and the next one that needs a
// frame is refused.
std::optional<PlayResult> ScriptPlayer::over_the_limit(const Script& script, const ScriptCommand& command) const
{
    if (m_frames_left != 0)
        return std::nullopt;
    return PlayResult{PlayStatus::script_error,
                      script.file + ":" + std::to_string(command.line) + ": " + command.source +
                          ": the run has no frame left within its limit",
                      command.line};
}

// With a trace the nodes go to its writer; without one they are printed to m_out as one line of
// JSON each, with the time added here. Between scenes, when there is none, nothing is written.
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
            node["t"] = host::TraceWriter::seconds(m_host.runtime().now_us());
            // The replace handler puts a substitute character where a text is not valid UTF-8; the
            // default handler would throw and end the run.
            m_out << node.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        }
    }
}

// Waits for writes that are still queued. Their results are dropped, as there is no longer a
// caller to report them to.
ScriptPlayer::~ScriptPlayer()
{
    if (!m_screenshots.empty())
        screenshot_writes(true);
}

// Pairs the results of screenshot_writes() with the queue from the front, so it relies on results
// coming in the order the screenshots were taken. A successful write pops its entry too, or a
// later failure would be blamed on the wrong line. Only the first failure of a batch is kept, the
// earliest in the script.
std::optional<PlayResult> ScriptPlayer::screenshots_checked(bool wait)
{
    if (m_screenshots.empty())
        return std::nullopt;
    std::optional<PlayResult> failed;
    for (const auto& written : screenshot_writes(wait)) {
        // A result beyond the queue has no line to blame, and front() of an empty queue is
        // undefined.
        if (m_screenshots.empty())
            break;
        const PendingScreenshot shot = std::move(m_screenshots.front());
        m_screenshots.pop_front();
        if (!written && !failed)
            failed = PlayResult{PlayStatus::script_error,
                                shot.where + "screenshot " + shot.file + ": " + written.error(), shot.line};
    }
    if (failed && !m_screenshots.empty()) {
        // The run ends here: what it took after is written before it does.
        screenshot_writes(true);
        // The results of these writes have just been taken, so entries left behind would be paired
        // with the writes of later screenshots.
        m_screenshots.clear();
    }
    return failed;
}

// Waits for all queued screenshots whatever the fetch mode, so even a player that yields on
// fetches can block here.
void ScriptPlayer::end_with(PlayResult result)
{
    // A write that failed before this end came first in the script.
    m_result = screenshots_checked(true).value_or(std::move(result));
    m_finished = true;
}

// A blocking player never gets fetch_pending from resume(), so the body of the loop runs at most
// once. The switch to blocking then stays in force for later scripts on this player.
PlayResult ScriptPlayer::play(const Script& script)
{
    begin(script);
    while (resume() == PlayProgress::fetch_pending) {
        // Only a yielding player gives control back; this one blocks, so
        // nothing else can finish the fetch: a frame waits for it instead.
        m_fetch_wait = FetchWait::block;
    }
    return m_result;
}

// Keeps a pointer to the script, not a copy, so the script must outlive the last resume(). The
// frame limit and the note that a quit was reported are not reset: they span the scripts played on
// one player.
void ScriptPlayer::begin(const Script& script)
{
    m_script = &script;
    m_next = 0;
    m_finished = false;
    m_advance = {};
    m_result = {};
}

// Each turn of the loop does one thing: it runs a frame of the armed advance, closes a command
// whose advance is over, ends the script, or starts the next command. The position lives in
// members, so a call after fetch_pending goes on at the same frame of the same command. m_next
// moves only when a command is closed, so it names the current one until then.
PlayProgress ScriptPlayer::resume()
{
    while (!m_finished) {
        const auto& script = *m_script;
        if (m_advance.active) {
            if (advancing()) {
                if (auto over = over_the_limit(script, script.commands[m_next])) {
                    m_advance = {};
                    end_with(std::move(*over));
                    break;
                }
                if (!advance_one())
                    return PlayProgress::fetch_pending;
                continue;
            }
            // The next command sets only the fields it needs, so an until_us left over from a wait
            // would turn a frame count into a wait on the clock.
            m_advance = {};
            finish_command(script, script.commands[m_next]);
            ++m_next;
            continue;
        }
        // An empty script arrives here on the first turn and passes with 0 commands.
        if (m_next == script.commands.size()) {
            // Passed only once every screenshot is on disk.
            if (auto failed = screenshots_checked(true)) {
                m_result = std::move(*failed);
                m_finished = true;
                break;
            }
            m_out << platform::escape_control(script.file) << ": passed (" << script.commands.size() << " commands, "
                  << std::fixed << std::setprecision(3) << m_host.runtime().now_seconds() << " s of app time)"
                  << std::endl;
            m_finished = true;
            break;
        }
        const auto& command = script.commands[m_next];
        auto result = start(script, command);
        if (result.status != PlayStatus::passed) {
            // An earlier screenshot's failed write keeps its own line.
            if (result.line == 0)
                result.line = command.line;
            end_with(std::move(result));
            break;
        }
        // A command that armed no advance is over already. A wait of zero seconds does arm one,
        // and the next turn closes it without running a frame.
        if (!m_advance.active) {
            finish_command(script, command);
            ++m_next;
        }
    }
    return PlayProgress::done;
}

// Plays one command to its end without touching m_script, m_next or m_result. It draws on the same
// m_frames_left as resume(), so commands run this way use up the limit too.
PlayResult ScriptPlayer::run(const Script& script, const ScriptCommand& command)
{
    // One command is over with its screenshot written.
    const auto written_or = [this](PlayResult result) {
        // A failed write replaces the command's own result, even when the command failed as well.
        if (auto failed = screenshots_checked(true)) {
            failed->line = 0;
            return std::move(*failed);
        }
        return result;
    };
    auto result = start(script, command);
    if (result.status != PlayStatus::passed)
        return written_or(std::move(result));
    while (advancing()) {
        if (auto over = over_the_limit(script, command)) {
            m_advance = {};
            over->line = 0;
            return written_or(std::move(*over));
        }
        // No frame has run when this is false, so after the wait the loop comes round and tries
        // the same frame again.
        if (!advance_one()) {
            // Nothing hands control back inside one command: the frame waits.
            m_host.fetch().wait_idle();
        }
    }
    m_advance = {};
    finish_command(script, command);
    return written_or(std::move(result));
}

// Reports a quit once, at the first command that ends after it. The commands that follow are still
// started, so a script can check the state the app left, but their advances end at once.
void ScriptPlayer::finish_command(const Script& script, const ScriptCommand& command)
{
    auto& runtime = m_host.runtime();
    if (runtime.quit_requested() && !m_quit_reported) {
        m_quit_reported = true;
        m_out << platform::escape_control(script.file) << ":" << command.line << ": the app quit at " << std::fixed
              << std::setprecision(3) << runtime.now_seconds() << " s" << std::endl;
    }
}

// The one overload per command that start() visits: each acts on the app or
// checks it, and says how the command went.
struct ScriptPlayer::CommandStart {
    // References are enough here, because start() builds this visitor for one std::visit call and
    // drops it afterwards.
    ScriptPlayer& player;
    const ScriptCommand& command;
    // "FILE:LINE: ", the start of every line about the command.
    std::string where;

    host::Runtime& runtime() const { return player.m_host.runtime(); }
    // Adds only the position, so a caller that wants the command named puts it into `why`;
    // failed() adds the command's source itself. The two also end differently: this one becomes
    // the usage error status, failed() the status for an expectation that did not hold.
    PlayResult script_error(const std::string& why) const { return {PlayStatus::script_error, where + why}; }
    PlayResult failed(const std::string& why) const
    {
        return {PlayStatus::expectation_failed, where + command.source + ": " + why};
    }

    PlayResult operator()(const cmd::Wait& c) const
    {
        // Once the app has quit, time stands still: there is nothing left to run.
        player.m_advance.active = true;
        // The goal is a point on the runtime clock: 0.25 s asked at 1,000,000 us gives 1,250,000.
        // Frames are not shortened to fit, so the wait ends with the first frame that reaches or
        // passes it.
        player.m_advance.until_us = runtime().now_us() +
                                    static_cast<std::int64_t>(std::llround(c.seconds * 1'000'000.0));
        return passed();
    }
    PlayResult operator()(const cmd::Frames& c) const
    {
        player.m_advance.active = true;
        player.m_advance.frames_left = c.count;
        return passed();
    }
    // Arms no advance, like the other input commands: what the app does about the input in its
    // frames has to wait for a later command that runs some.
    PlayResult operator()(const cmd::Click& c) const
    {
        if (auto tapped = player.m_pointer.tap_button(c.path); !tapped)
            return script_error("click " + c.path + ": " + tapped.error());
        return passed();
    }
    PlayResult operator()(const cmd::Back&) const
    {
        player.m_host.press_back();
        return passed();
    }
    PlayResult operator()(const cmd::Tap&) const
    {
        runtime().press_pointer();
        return passed();
    }
    PlayResult operator()(const cmd::TapAt& c) const
    {
        player.m_pointer.tap(c.x, c.y);
        return passed();
    }
    PlayResult operator()(const cmd::Drag& c) const
    {
        if (auto dragged = runtime().drag(c.path, 0, c.dy); !dragged)
            return script_error("drag " + c.path + ": " + dragged.error());
        return passed();
    }
    PlayResult operator()(const cmd::Language& c) const
    {
        player.m_host.app().set_language(platform::language_from_code(c.code));
        return passed();
    }
    PlayResult operator()(const cmd::Ad& c) const
    {
        auto& ads = player.m_host.ads();
        const bool acted = c.action == AdAction::close    ? ads.close()
                           : c.action == AdAction::finish ? ads.finish()
                                                          : ads.fail();
        if (!acted)
            return script_error(command.source + ": no full-screen ad is showing");
        return passed();
    }
    PlayResult operator()(const cmd::Pause&) const
    {
        runtime().set_paused(true);
        return passed();
    }
    PlayResult operator()(const cmd::Resume&) const
    {
        runtime().set_paused(false);
        return passed();
    }
    PlayResult operator()(const cmd::Screenshot& c) const
    {
        // A screenshot before it that could not be written ends the run.
        if (auto failed = player.screenshots_checked(false))
            return std::move(*failed);
        // Refused rather than skipped, so a script cannot pass on a picture that was never taken.
        if (!player.m_camera)
            return script_error(no_screenshots_here);
        if (auto saved = player.m_camera->save(player.m_host, c.file); !saved)
            return script_error(saved.error());
        player.m_out << "screenshot " << platform::escape_control(c.file) << std::endl;
        // Queued only after save() accepted it, which keeps the queue in step with the results
        // screenshot_writes() gives. Whether the file reached the disk is learned later.
        player.m_screenshots.push_back(PendingScreenshot{c.file, where, command.line});
        return passed();
    }
    PlayResult operator()(const cmd::ExpectShown& c) const { return expect_shown(c.path, true); }
    PlayResult operator()(const cmd::ExpectHidden& c) const { return expect_shown(c.path, false); }
    // Does not ask whether the node is shown, so the text of a hidden label matches too.
    PlayResult operator()(const cmd::ExpectText& c) const
    {
        auto node = runtime().find_node(c.path);
        if (!node)
            return failed("there is no node at " + c.path);
        auto* label = node->part<host::LabelPart>();
        if (!label)
            return failed(c.path + " has no label");
        if (label->text() != c.text)
            return failed("the text is " + quoted(label->text()));
        return passed();
    }
    PlayResult operator()(const cmd::ExpectScene& c) const
    {
        if (runtime().scene_index() != c.index)
            return failed("the scene is " + std::to_string(runtime().scene_index()));
        return passed();
    }
    PlayResult operator()(const cmd::ExpectFile& c) const
    {
        // The file may be a screenshot of the script's own.
        if (auto failed = player.screenshots_checked(true))
            return std::move(*failed);
        const auto& settings = player.m_host.settings();
        auto file = std::filesystem::path(c.root == FileRoot::data ? settings.data_dir : settings.gallery_dir) / c.name;
        std::error_code ec;
        // With the error_code overload a path that cannot be reached counts as no file, instead of
        // throwing out of the script.
        if (!std::filesystem::is_regular_file(file, ec))
            return failed("there is no file " + file.string());
        return passed();
    }
    PlayResult operator()(const cmd::ExpectLog& c) const
    {
        if (!player.m_host.log().contains(c.text))
            return failed("no log line has exactly this text");
        return passed();
    }
    PlayResult operator()(const cmd::ExpectHost& c) const
    {
        auto& events = player.m_host.events();
        if (c.value ? events.has(c.event, *c.value) : events.has(c.event))
            return passed();
        // The failure lists what was recorded under this name instead, for example "a", "b" for
        // two events, so a wrong value can be told from a missing event.
        auto values = events.values(c.event);
        std::string seen;
        for (const auto& v : values)
            seen += (seen.empty() ? "" : ", ") + quoted(v);
        return failed(values.empty() ? "no " + c.event + " event was recorded"
                                     : "the " + c.event + " events were " + seen);
    }
    PlayResult operator()(const cmd::Dump&) const
    {
        player.dump();
        return passed();
    }

private:
    // Goes by the whole hierarchy: a node whose own flag is set counts as hidden under a hidden
    // ancestor. A missing node fails both forms, so its absence does not satisfy an expectation
    // that it is hidden.
    PlayResult expect_shown(const std::string& path, bool want) const
    {
        auto node = runtime().find_node(path);
        if (!node)
            return failed("there is no node at " + path);
        if (node->shown_in_hierarchy() != want)
            return failed(path + (want ? " is hidden" : " is shown"));
        return passed();
    }
};

// Only starts the command: after a passed result m_advance may be active, and the caller has to
// play it out. std::visit needs an overload for each alternative, so a new command type without
// one does not compile.
PlayResult ScriptPlayer::start(const Script& script, const ScriptCommand& command)
{
    const CommandStart start_one{*this, command, script.file + ":" + std::to_string(command.line) + ": "};
    return std::visit(start_one, command.what);
}

namespace {

ExitStatus exit_status_of(PlayStatus status)
{
    switch (status) {
    case PlayStatus::passed: return ExitStatus::success;
    case PlayStatus::expectation_failed: return ExitStatus::failed;
    case PlayStatus::script_error: return ExitStatus::usage_error;
    }
    // Reached only by a value outside the three cases. As the switch has no default, a compiler
    // can warn when a new status lacks its case.
    return ExitStatus::usage_error;
}

} // namespace

PlayOutcome play_script(const host::Settings& settings, const platform::TypeRegistry& registry, const Script& script,
                        std::ostream& out, std::ostream& err, Screenshots* screenshots)
{
    auto stop = [&err](ExitStatus status, const std::string& why) {
        err << error_prefix << platform::escape_control(why) << std::endl;
        return PlayOutcome{status, 0};
    };
    try {
        // Before anything is made: a run that cannot start leaves nothing behind.
        if (auto usable = folders_usable(settings); !usable)
            return stop(ExitStatus::could_not_start, usable.error());
        // The app's private folder exists on a phone before the app first runs.
        if (!settings.data_dir.empty()) {
            std::error_code ec;
            // A folder that already exists is no error here, so repeated runs can share one data
            // folder.
            std::filesystem::create_directories(settings.data_dir, ec);
            if (ec)
                return stop(ExitStatus::could_not_start,
                            "cannot make the data folder " + settings.data_dir + ": " + ec.message());
        }
        auto created = host::Host::create(settings, registry, {host::TimeMode::virtual_time, host::ConsoleOutput::on});
        if (!created)
            return stop(ExitStatus::usage_error, created.error());
        host::Host& app = **created;
        // Host events beside the log lines, so a person reading along sees what the app did.
        int listener = app.events().add_listener([&out](const host::HostEvent& e) {
            out << "[" << std::fixed << std::setprecision(3) << std::setw(8) << host::TraceWriter::seconds(e.t_us)
                << "] host " << platform::escape_control(e.event) << (e.value.empty() ? "" : " ")
                << platform::escape_control(e.value) << std::endl;
        });
        // The listener holds a reference to `out`, so it must not outlive this call. Declared
        // after the host, this guard is destroyed before it, on early returns and exceptions too,
        // while events() still exists.
        struct Unlisten {
            host::HostEvents& events;
            int id;
            ~Unlisten() { events.remove_listener(id); }
        } unlisten{app.events(), listener};

        // A scene list that could not be read has had its error line; the
        // run ends on the list it left, which names no scene, and says why.
        const auto& scenes = app.runtime().scene_list();
        if (scenes.empty()) {
            const auto& read = app.scene_list_status();
            return stop(ExitStatus::could_not_start, "the scene folder " + settings.scenes_dir + " cannot be used: " +
                                                         (read ? "its scenes.json names no scene" : read.error()));
        }
        // Checked before loading, so a number that is not in the list is reported as a wrong
        // option and not as a scene that failed to load.
        if (!scenes.count(settings.first_scene))
            return stop(ExitStatus::usage_error,
                        "--scene " + std::to_string(settings.first_scene) + ": the scene list names no such scene");
        // Its refusal is on the log line before this one.
        if (!app.load_first_scene())
            return stop(ExitStatus::could_not_start, "the first scene, " + std::to_string(settings.first_scene) + " (" +
                                                         scenes.at(settings.first_scene) + "), could not be loaded");
        // Declared after the host, so the player's destructor, which may still wait for
        // screenshots, runs while the host is alive.
        ScriptPlayer player(app, out, FetchWait::block, screenshots);
        auto result = player.play(script);
        if (result.status != PlayStatus::passed)
            err << error_prefix << platform::escape_control(result.message) << std::endl;
        ExitStatus status = exit_status_of(result.status);
        // A trace cut short is a failed run, however the script went.
        if (auto* trace = app.trace(); trace && !trace->failure().empty()) {
            err << error_prefix << platform::escape_control(trace->failure()) << std::endl;
            // Only a success is turned into a failure. A script that failed keeps its own status,
            // though both error lines are printed.
            if (status == ExitStatus::success)
                status = ExitStatus::failed;
        }
        return {status, result.line};
    } catch (const std::exception& e) {
        return stop(ExitStatus::usage_error, std::string("the run stopped: ") + e.what());
    }
}

} // namespace scripting
