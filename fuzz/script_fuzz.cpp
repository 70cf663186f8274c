// Feeds arbitrary texts to the `play` script parser and plays what it takes.
// A script is taken or refused with "FILE:LINE: what", never a crash, and
// every command it takes reads back the same from its own source text. A
// first line `# args: FLAG...` goes through the command's own flag parser
// (a refusal is one "--flag value: why" line); the run takes its frame step,
// first scene, ad profile and language. The script then plays on a complete
// host on virtual time, bounded in frames: each wait moves app time on by at
// least its seconds and each frames command by its count of frames and of
// microseconds, unless the app quit, so an overflow in the player's or the
// clock's arithmetic, or a clock that stands still, shows.
#include "app_types/app_types.h"
#include "command_line/command_line.h"
#include "host/host.h"
#include "scripting/player.h"
#include "scripting/script.h"
#include "work_folder.h"

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

// Frames one input may run: enough for a splash and a few waits, few enough
// that an input stays quick whatever it asks.
constexpr std::int64_t kFrameLimit = 240;

const std::filesystem::path& work_folder()
{
    static const fuzz::WorkFolder folder("addon-script-fuzz");
    return folder.path();
}

// The harness's own folders, opener and address: no flag of the input may
// make a run write elsewhere, open anything or reach past this machine.
host::Settings run_settings(const command_line::CommandLine& line)
{
    const host::Settings& given = line.settings;
    host::Settings s;
    s.assets_dir = ADDON_SOURCE_DIR "/assets";
    s.scenes_dir = ADDON_SOURCE_DIR "/scenes";
    s.data_dir = (work_folder() / "data").string();
    s.gallery_dir = (work_folder() / "gallery").string();
    s.opener = host::OpenerMode::record;
    // Port 9 has nothing listening: a fetch fails at once.
    s.download_url = "http://127.0.0.1:9/samples/frogGIF.gif";
    s.language = line.given(command_line::Flag::language) ? given.language : platform::SystemLanguage::english;
    s.ads_profile = line.given(command_line::Flag::ads) ? given.ads_profile : "instant";
    // Coarse frames unless asked: a splash passes in a few dozen of them.
    s.dt = line.given(command_line::Flag::dt) ? given.dt : host::FrameStep{1, 4};
    s.first_scene = line.given(command_line::Flag::scene) ? given.first_scene : 2;
    return s;
}

// The flags of a first line `# args: ...`, as the end-to-end scripts give them.
std::vector<std::string> args_of(std::string_view text)
{
    constexpr std::string_view prefix = "# args:";
    if (text.substr(0, prefix.size()) != prefix)
        return {};
    const auto end = text.find('\n');
    std::istringstream words(std::string(text.substr(prefix.size(), end - prefix.size())));
    std::vector<std::string> args;
    for (std::string word; words >> word;)
        args.push_back(word);
    return args;
}

// The parser's own promises about a text it took.
void check_parsed(const scripting::Script& script)
{
    int previous_line = 0;
    for (const auto& command : script.commands) {
        if (command.line <= previous_line || command.source.empty())
            std::abort();
        previous_line = command.line;
        // Read alone, a line knows no line number.
        auto again = scripting::parse_script_line(command.source);
        if (!again || !*again || (*again)->source != command.source || (*again)->what != command.what)
            std::abort();
    }
}

void play(const host::Settings& settings, const scripting::Script& script)
{
    auto created = host::Host::create(settings, *app_types::app_type_registry());
    if (!created)
        std::abort(); // the flags were taken by the same parser the host reads
    host::Host& app = **created;
    auto& runtime = app.runtime();
    if (!runtime.scene_list().count(settings.first_scene) || !app.load_first_scene())
        return;
    std::ostringstream out;
    scripting::ScriptPlayer player(app, out);
    player.set_frame_limit(kFrameLimit);
    for (const auto& command : script.commands) {
        const std::int64_t t0 = runtime.now_us(), frame0 = runtime.clock().frame();
        const auto result = player.run(script, command);
        if (result.message.find("no frame left") != std::string::npos)
            return;
        if (runtime.quit_requested())
            continue;
        if (runtime.now_us() < t0)
            std::abort(); // app time went back
        if (const auto* wait = std::get_if<scripting::cmd::Wait>(&command.what)) {
            // Ends in the first frame at or past its time, to the microsecond.
            if (static_cast<double>(runtime.now_us() - t0) < std::floor(wait->seconds * 1e6 - 0.5))
                std::abort();
        } else if (const auto* frames = std::get_if<scripting::cmd::Frames>(&command.what)) {
            // Every frame step is a microsecond or more: each frame moves time on.
            if (runtime.clock().frame() - frame0 != frames->count || runtime.now_us() - t0 < frames->count)
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto script = scripting::parse_script(text, "fuzz.play");
    if (!script) {
        if (script.error().rfind("fuzz.play:", 0) != 0)
            std::abort();
        return 0;
    }
    check_parsed(*script);

    auto line = command_line::parse_settings(args_of(text), command_line::DefaultDirs{}, command_line::Environment{});
    if (!line) {
        if (line.error().empty() || line.error().find('\n') != std::string::npos)
            std::abort();
        return 0;
    }
    play(run_settings(*line), *script);
    return 0;
}
