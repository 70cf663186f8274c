// Scripts in the browser. The browser finishes a fetch only once control is
// back in its hands, so the run goes in pieces: page.js begins it, then
// resumes it until it is over, giving the browser a turn whenever a fetch
// is still under way.
#include "page/web_play.h"

#include "app_types/app_types.h"
#include "command_line/command_line.h"
#include "host/host.h"
#include "scripting/exit_status.h"
#include "scripting/player.h"
#include "scripting/script.h"

#include <emscripten/emscripten.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace scripting {

bool screenshots_available() { return false; }

platform::Status save_screenshot(host::Host&, const std::string&)
{
    return platform::error("screenshots need the desktop front");
}

std::vector<platform::Status> screenshots_written(bool) { return {}; }

} // namespace scripting

namespace page {
namespace {

// Each run's own folders, laid anew: no run sees what the one before wrote.
constexpr const char* run_folder = "/play";
constexpr const char* run_data = "/play/data";
constexpr const char* run_gallery = "/play/gallery";
constexpr const char* run_trace = "/play/trace.jsonl";
constexpr const char* script_name = "script.play";

// The app's process-wide values for one run: what the page's own app left in
// every folder's statics is saved, and the run starts them over from their
// process-start values, as a run of the command does in a process of its own.
std::unique_ptr<platform::KeptStatics> keep_statics()
{
    return std::make_unique<platform::KeptStatics>(app_types::all_statics());
}

// The script's first line may add flags ("# args: --scene 2"), as the
// desktop's script runner takes them: split at blanks, later flags winning.
std::vector<std::string> run_args(const std::string& text)
{
    std::vector<std::string> args = {"--language", "en",        "--platform", "android", "--assets",
                                     "assets",     "--scenes",  "/scenes",    "--data",  run_data,
                                     "--gallery",  run_gallery, "--trace",    run_trace};
    const std::string first = text.substr(0, text.find('\n'));
    std::size_t pos = first.find_first_not_of(" \t");
    if (pos == std::string::npos || first[pos] != '#')
        return args;
    pos = first.find_first_not_of(" \t", pos + 1);
    if (pos == std::string::npos || first.compare(pos, 5, "args:") != 0)
        return args;
    std::istringstream words(first.substr(pos + 5));
    for (std::string word; words >> word;)
        args.push_back(word);
    return args;
}

class ScriptRun {
public:
    // Starts the host and the script; false when the run is over already.
    bool begin(const std::string& text)
    {
        auto script = scripting::parse_script(text, script_name);
        if (!script)
            return stop(scripting::PlayStatus::script_error, script.error());
        m_script = std::move(script).value();

        std::error_code ec;
        std::filesystem::remove_all(run_folder, ec);
        std::filesystem::create_directories(run_data, ec);
        std::filesystem::create_directories(run_gallery, ec);
        if (ec)
            return stop(scripting::PlayStatus::script_error, "cannot make the run's folders: " + ec.message());

        auto line =
            command_line::parse_settings(run_args(text), command_line::DefaultDirs{}, command_line::Environment{});
        if (!line)
            return stop(scripting::PlayStatus::script_error, line.error());
        const auto settings = std::move(line->settings);

        auto created = host::Host::create(settings, *app_types::app_type_registry(),
                                          {host::TimeMode::virtual_time, host::ConsoleOutput::on});
        if (!created)
            return stop(scripting::PlayStatus::script_error, created.error());
        m_host = std::move(created).value();
        // Host events beside the player's lines, as the command writes them.
        m_host->events().add_listener([this](const host::HostEvent& e) {
            m_out << "[" << std::fixed << std::setprecision(3) << std::setw(8) << host::TraceWriter::seconds(e.t_us)
                  << "] host " << e.event << (e.value.empty() ? "" : " ") << e.value << std::endl;
        });
        const auto& scenes = m_host->runtime().scene_list();
        if (!scenes.count(settings.first_scene))
            return stop(scripting::PlayStatus::script_error,
                        "--scene " + std::to_string(settings.first_scene) + ": the scene list names no such scene");
        if (!m_host->load_first_scene())
            return stop(scripting::PlayStatus::script_error,
                        "the first scene, " + std::to_string(settings.first_scene) + ", could not be loaded");
        m_player = std::make_unique<scripting::ScriptPlayer>(*m_host, m_out, scripting::FetchWait::yield);
        m_player->begin(m_script);
        return true;
    }

    // True when the run is over; false when a fetch must finish first.
    bool resume()
    {
        if (!m_player)
            return true;
        try {
            if (m_player->resume() == scripting::PlayProgress::fetch_pending)
                return false;
            const auto& result = m_player->result();
            finish(result.status, result.message);
        } catch (const std::exception& e) {
            finish(scripting::PlayStatus::script_error, std::string("the run stopped: ") + e.what());
        }
        return true;
    }

    std::string result_json() const
    {
        nlohmann::json out;
        out["status"] = static_cast<int>(m_status);
        out["output"] = m_out.str();
        out["trace"] = m_trace;
        return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }

    bool running() const { return m_player != nullptr; }

    // A run stopped by an exception: over, with the reason as its output.
    void stop_on(const std::exception& e)
    {
        finish(scripting::PlayStatus::script_error, std::string("the run stopped: ") + e.what());
    }

private:
    bool stop(scripting::PlayStatus status, const std::string& why)
    {
        finish(status, why);
        return false;
    }

    void finish(scripting::PlayStatus status, const std::string& why)
    {
        m_status = status;
        if (status != scripting::PlayStatus::passed)
            m_out << scripting::error_prefix << why << std::endl;
        if (m_host) {
            if (auto* trace = m_host->trace())
                trace->flush();
        }
        m_player.reset();
        // The host goes before the trace is read: it writes its last lines as it ends.
        m_host.reset();
        m_statics.reset();
        std::ifstream in(run_trace, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        m_trace = text.str();
    }

    scripting::Script m_script;
    // Before the host and gone after it: the app's statics start from their
    // process-start values, as in a run of the command, and nothing the
    // script's host did reaches the page's own app.
    std::unique_ptr<platform::KeptStatics> m_statics = keep_statics();
    std::unique_ptr<host::Host> m_host;
    std::unique_ptr<scripting::ScriptPlayer> m_player;
    std::ostringstream m_out;
    scripting::PlayStatus m_status = scripting::PlayStatus::passed;
    std::string m_trace;
};

std::unique_ptr<ScriptRun> g_run;

} // namespace

bool script_running() { return g_run && g_run->running(); }

} // namespace page

extern "C" {

// 1 while the run goes on (resume with addon_play_step), 0 once it is over.
EMSCRIPTEN_KEEPALIVE int addon_play_begin(const char* text)
{
    using page::g_run;
    g_run = std::make_unique<page::ScriptRun>();
    try {
        return g_run->begin(text ? text : "") ? 1 : 0;
    } catch (const std::exception& e) {
        g_run->stop_on(e);
        return 0;
    }
}

// 0 when the run is over, 1 when it waits for a fetch: call again after the
// browser has had a turn.
EMSCRIPTEN_KEEPALIVE int addon_play_step()
{
    using page::g_run;
    if (!g_run)
        return 0;
    return g_run->resume() ? 0 : 1;
}

// {status, output, trace} of the last run, as JSON.
EMSCRIPTEN_KEEPALIVE const char* addon_play_result()
{
    static std::string text;
    text = page::g_run ? page::g_run->result_json() : std::string("{}");
    return text.c_str();
}

} // extern "C"
