#include "cli/main_entry.h"
#include "cli/screenshot.h"

#include "app_types/app_types.h"
#include "cli/check.h"
#include "cli/front_module.h"
#include "cli/tour.h"
#include "command_line/command_line.h"
#include "host/host.h"
#include "platform/console_text.h"
#include "platform/result.h"
#include "scripting/exit_status.h"
#include "scripting/folder_check.h"
#include "scripting/player.h"
#include "scripting/script.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

std::string_view addon_app_version();

namespace cli {
namespace {

constexpr int kUsageError = scripting::exit_code(scripting::ExitStatus::usage_error);
constexpr int kCouldNotStart = scripting::exit_code(scripting::ExitStatus::could_not_start);
constexpr int kInternalError = scripting::exit_code(scripting::ExitStatus::internal_error);

std::string usage()
{
    return "Usage: addon-app [SETTINGS] [VERB]\n"
           "Verbs:\n"
           "  (none)         open the window when one can be had, otherwise run the headless tour\n"
           "  play SCRIPT    run headless on virtual time, driven by SCRIPT ('-' reads standard input)\n"
           "  check          verify the asset folder and the scenes, one line per check\n"
           "  tour           run the headless tour (from scene 0, with --ads default --dt 1/60)\n"
           "  help           this text, as --help\n" +
           command_line::settings_usage() +
           "Exit status:\n"
           "  0  success\n"
           "  1  an expect of the script, a check or a step of the tour failed, or the trace\n"
           "     could not be written to its end\n"
           "  2  a usage, setting or script error\n"
           "  3  the app could not start: the asset or scene folder cannot be used, the data\n"
           "     folder cannot be made, the first scene does not load, or the window cannot open\n"
           "  4  an internal error: a fault of the program that nothing else caught\n";
}

int error(int status, const std::string& why)
{
    // Whatever it quotes from the command line stays on this one line.
    std::cerr << scripting::error_prefix << platform::escape_control(why) << std::endl;
    return status;
}

// The whole script, or why it cannot be had in the system's own words: a
// folder opens like a file and only fails on reading.
platform::Result<std::string> read_script(const std::string& file)
{
    if (file == "-")
        return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    auto fail = [&](int number) {
        return platform::error("cannot read the script " + file + ": " + std::strerror(number));
    };
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    std::string text;
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0)
            return text;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        text.append(chunk, static_cast<std::size_t>(n));
    }
}

int play(const host::Settings& settings, const std::vector<std::string>& positional)
{
    if (positional.size() != 2)
        return error(kUsageError, "play needs exactly one script (see --help)");
    const std::string& file = positional[1];
    auto text = read_script(file);
    if (!text)
        return error(kUsageError, text.error());
    auto script = scripting::parse_script(*text, file == "-" ? "<stdin>" : file);
    if (!script)
        return error(kUsageError, script.error());
    return scripting::play_script(settings, *app_types::app_type_registry(), *script, std::cout, std::cerr,
                                  &desktop_screenshots())
        .exit_code();
}

// The app for people: real time, the desktop's opener unless told otherwise.
int open_window(const front::FrontEntry& front, host::Settings settings)
{
    std::error_code ec;
    std::filesystem::create_directories(settings.data_dir, ec);
    if (ec)
        return error(kCouldNotStart, "cannot make the data folder " + settings.data_dir + ": " + ec.message());
    auto app = host::Host::create(std::move(settings), *app_types::app_type_registry(), host::HostOptions::window());
    if (!app)
        return error(kUsageError, app.error());
    // The window says on its own line what kept it from running.
    const int ran = front.run_window(**app) == 0 ? 0 : kCouldNotStart;
    if (auto* trace = (*app)->trace(); trace && !trace->failure().empty())
        return error(ran == 0 ? scripting::exit_code(scripting::ExitStatus::failed) : ran, trace->failure());
    return ran;
}

} // namespace

int main_entry(int argc, char** argv)
{
    // Past a file-size limit a write fails with EFBIG instead of killing the
    // program, so every writer (an export, a skin, a screenshot, the trace)
    // says why and removes its temporary. The window and the tour run in
    // this same process.
    std::signal(SIGXFSZ, SIG_IGN);
    std::span<char*> args(argv + (argc > 0 ? 1 : 0), argc > 0 ? static_cast<std::size_t>(argc - 1) : 0);
    auto line = command_line::parse_settings(args);
    if (!line)
        return error(kUsageError, line.error());
    host::Settings& settings = line->settings;
    const std::vector<std::string>& positional = line->positional;
    // `help` is a verb for people who type words, not flags: whatever follows it.
    if (settings.help || (!positional.empty() && positional.front() == "help")) {
        std::cout << usage();
        return 0;
    }
    if (settings.version) {
        std::cout << "addon-app " << addon_app_version() << std::endl;
        return 0;
    }
    // A refused registration leaves a type out, and a scene naming it would
    // fail later and far from the cause: no verb runs on part of the registry.
    if (const auto& registry = app_types::app_type_registry(); !registry)
        return error(kCouldNotStart, registry.error());
    try {
        const std::string verb = positional.empty() ? std::string() : positional.front();
        if (verb == "play")
            return play(settings, positional);
        if (verb == "check") {
            if (positional.size() != 1)
                return error(kUsageError, "check takes no arguments (see --help)");
            return run_check(settings, *app_types::app_type_registry(), std::cout);
        }
        if (verb.empty() || verb == "tour") {
            if (positional.size() > 1)
                return error(kUsageError, "tour takes no arguments (see --help)");
            // The window and the tour alike need the folders: say so before a
            // window opens on nothing or a folder is made for a tour that cannot run.
            if (auto usable = scripting::folders_usable(settings); !usable)
                return error(kCouldNotStart, usable.error());
            if (verb.empty()) {
                std::string no_window;
                if (const auto& front = FrontModule::get()) {
                    const auto display = (*front)->display_available();
                    if (display.available)
                        return open_window(**front, std::move(settings));
                    no_window = display.reason;
                } else if (FrontModule::built()) {
                    no_window = "the window cannot be had: " + front.error();
                }
                std::cout << "No window here" << (no_window.empty() ? "" : " (" + no_window + ")")
                          << ": running the headless tour." << std::endl;
            }
            const TourFolders given{line->given(command_line::Flag::data), line->given(command_line::Flag::gallery)};
            return run_tour(std::move(settings), *app_types::app_type_registry(), std::cout, given);
        }
        return error(kUsageError, "unknown verb " + verb + " (see --help)");
    } catch (const std::exception& e) {
        return error(kInternalError, std::string("internal error: ") + e.what());
    } catch (...) {
        return error(kInternalError, "internal error: an exception of an unknown type");
    }
}

} // namespace cli
