#include "cli/main_entry.h"

#include "ads/is_controller.h"
#include "app/all_types.h"
#include "cli/check.h"
#include "cli/player.h"
#include "cli/script.h"
#include "cli/tour.h"
#include "host/host.h"
#include "host/services/settings.h"
#include "install/open_file_example.h"

#if defined(ADDON_HAVE_FRONT)
#include "front/window.h"
#endif

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

std::string_view addon_app_version();

namespace cli {
namespace {

constexpr int kUsageError = 2;

std::string usage()
{
    return "Usage: addon-app [SETTINGS] [VERB]\n"
           "Verbs:\n"
           "  (none)         open the window when one can be had, otherwise run the headless tour\n"
           "  play SCRIPT    run headless on virtual time, driven by SCRIPT ('-' reads standard input)\n"
           "  check          verify the asset folder and the scenes, one line per check\n"
           "  tour           run the headless tour\n" +
           host::settings_usage();
}

bool read_script(const std::string& file, std::string& text, std::string& error)
{
    if (file == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + file;
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

int play(host::Settings settings, const std::vector<std::string>& positional)
{
    if (positional.size() != 2) {
        std::cerr << "addon-app play needs exactly one script (see --help)" << std::endl;
        return kUsageError;
    }
    const std::string& file = positional[1];
    std::string text, error;
    if (!read_script(file, text, error)) {
        std::cerr << error << std::endl;
        return kUsageError;
    }
    Script script;
    if (!parse_script(text, file == "-" ? "<stdin>" : file, script, error)) {
        std::cerr << error << std::endl;
        return kUsageError;
    }
    if (!settings.opener_given)
        settings.opener = host::OpenerMode::record;
    return play_script(settings, app_type_registry(), script, std::cout, std::cerr);
}

#if defined(ADDON_HAVE_FRONT)
// The app for people: real time, the desktop's opener unless told otherwise.
int open_window(host::Settings settings)
{
    if (!settings.opener_given)
        settings.opener = host::OpenerMode::system;
    std::error_code ec;
    std::filesystem::create_directories(settings.data_dir, ec);
    try {
        host::Host app(std::move(settings), app_type_registry(), {host::TimeMode::real_time, host::ConsoleOutput::on});
        return front::run_window(app);
    } catch (const host::HostError& e) {
        std::cerr << "addon-app: " << e.what() << std::endl;
        return kUsageError;
    }
}
#endif

// Whether --NAME was given (as "--NAME VALUE" or "--NAME=VALUE") before a "--".
bool flag_given(std::span<char*> args, std::string_view name)
{
    for (char* arg : args) {
        if (!arg)
            continue;
        std::string_view a(arg);
        if (a == "--")
            break;
        if (a.size() > 2 && a.substr(0, 2) == "--" && a.substr(2, name.size()) == name &&
            (a.size() == 2 + name.size() || a[2 + name.size()] == '='))
            return true;
    }
    return false;
}

} // namespace

int main_entry(int argc, char** argv)
{
    host::Settings settings;
    std::vector<std::string> positional;
    std::string error;
    std::span<char*> args(argv + (argc > 0 ? 1 : 0), argc > 0 ? static_cast<std::size_t>(argc - 1) : 0);
    if (!host::parse_settings(args, settings, positional, error)) {
        std::cerr << "addon-app: " << error << std::endl;
        return kUsageError;
    }
    // Settings the app's components take as their process-wide defaults; a
    // scene may still name its own.
    Tarnowick::Ads::ISController::set_default_app_key(settings.ad_key);
    OpenFileExample::set_default_download_url(settings.download_url);
    if (settings.help) {
        std::cout << usage();
        return 0;
    }
    if (settings.version) {
        std::cout << "addon-app " << addon_app_version() << std::endl;
        return 0;
    }
    try {
        const std::string verb = positional.empty() ? std::string() : positional.front();
        if (verb == "play")
            return play(std::move(settings), positional);
        if (verb == "check") {
            if (positional.size() != 1) {
                std::cerr << "addon-app check takes no arguments (see --help)" << std::endl;
                return kUsageError;
            }
            return run_check(settings, app_type_registry(), std::cout);
        }
        if (verb.empty() || verb == "tour") {
            if (positional.size() > 1) {
                std::cerr << "addon-app " << verb << " takes no arguments (see --help)" << std::endl;
                return kUsageError;
            }
#if defined(ADDON_HAVE_FRONT)
            if (verb.empty() && front::display_available())
                return open_window(std::move(settings));
#endif
            if (verb.empty())
                std::cout << "No window here: running the headless tour." << std::endl;
            return run_tour(std::move(settings), app_type_registry(), std::cout,
                            {flag_given(args, "data"), flag_given(args, "gallery")});
        }
        std::cerr << "addon-app: unknown verb " << verb << " (see --help)" << std::endl;
        return kUsageError;
    } catch (const std::exception& e) {
        std::cerr << "addon-app: " << e.what() << std::endl;
        return kUsageError;
    }
}

} // namespace cli
