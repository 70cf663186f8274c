// The settings of one run of the app, from command-line flags and the
// environment, and the app information the platform reports from them.
#pragma once

#include "host/common/clock.h"
#include "host/services/ad_network_sim.h"
#include "host/services/fetch_service.h"
#include "platform/app_info.h"
#include "platform/result.h"

#include <bitset>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

enum class OpenerMode { record, system };

// Whom a run is for: the opener's default depends on it.
enum class RunKind { headless, window };

// The flags of the `addon-app` command. Each one's name, value, default and
// help text are in one table in settings.cpp, which the parser, the defaults
// of a new Settings and --help all read.
enum class Flag {
    assets,
    scenes,
    data,
    gallery,
    language,
    platform,
    package,
    ads,
    ad_key,
    download_url,
    store_page,
    opener,
    dt,
    scene,
    max_download,
    fetch_stall,
    fetch_timeout,
    trace,
    help,
    version,
};
inline constexpr std::size_t flag_count = static_cast<std::size_t>(Flag::version) + 1;

// The --ads setting: the text it was given (what the app shows of it) and
// the profile that text names, parsed once, as it is set.
class AdsSetting {
public:
    // Settings are written as text, by the flags and by whoever fills them in.
    AdsSetting(std::string text = "default");                       // NOLINT(google-explicit-constructor)
    AdsSetting(const char* text) : AdsSetting(std::string(text)) {} // NOLINT(google-explicit-constructor)

    const std::string& text() const { return m_text; }
    // The profile, or why the text names none.
    const platform::Result<AdProfile>& profile() const { return m_profile; }

private:
    std::string m_text;
    platform::Result<AdProfile> m_profile;
};

struct Settings {
    // Every setting at the default the flag table gives it; the initialisers
    // below are only what a setting holds before that (or with no default).
    Settings();

    std::string assets_dir;
    std::string scenes_dir;
    std::string data_dir;
    std::string gallery_dir;
    platform::SystemLanguage language = platform::SystemLanguage::unknown;
    platform::PlatformKind platform{};
    std::string package_id;
    AdsSetting ads_profile;
    // The catalogue's application key at the ad network.
    std::string ad_key;
    // The web address the sample screen fetches.
    std::string download_url;
    // The store page as a web address, "{package}" standing for the package
    // identifier: what the browser opens and shares for a market:// link.
    std::string store_page;
    // How files and URLs are opened; nothing: the kind of run decides
    // (opener_for).
    std::optional<OpenerMode> opener;
    FrameStep dt;
    int first_scene = 0;
    // The largest body one fetch takes, in bytes.
    std::uint64_t max_download = 0;
    // A web fetch fails after this long at under FetchOptions::stall_speed,
    // and when it is not done in fetch_timeout.
    std::chrono::seconds fetch_stall{};
    std::chrono::seconds fetch_timeout{};
    std::string trace_file;
    bool help = false;
    bool version = false;

    // Whether the flag was on the command line (parse_settings marks it).
    bool given(Flag flag) const { return m_given.test(static_cast<std::size_t>(flag)); }
    void mark_given(Flag flag) { m_given.set(static_cast<std::size_t>(flag)); }
    // The opener named, else the desktop's for a person at the window and a
    // record of what would be opened for every headless run.
    OpenerMode opener_for(RunKind run) const;

private:
    std::bitset<flag_count> m_given;
};

// Where the shipped assets/ and scenes/ are looked for when no flag names them.
struct DefaultDirs {
    std::string assets_dir;
    std::string scenes_dir;
};

// Looks beside the executable: EXE_DIR/../share/addon-app/{assets,scenes},
// then each folder from the executable's up to the root for one holding both
// assets/ and scenes/, then `configured_source` when it holds both. Empty
// fields when nothing is found.
DefaultDirs find_default_dirs(const std::filesystem::path& executable,
                              const std::filesystem::path& configured_source = {});

// The environment the defaults come from (tests give their own).
struct Environment {
    std::string lc_all, lc_messages, lang;
    std::string xdg_data_home, xdg_pictures_dir, xdg_config_home, home;
    static Environment from_process();
};

// Two-letter code of a locale text ("ru_RU.UTF-8" -> "ru"; "C"/"POSIX" -> "").
std::string language_of_locale(std::string_view locale);
// The system language from LC_ALL, else LC_MESSAGES, else LANG (first one set).
platform::SystemLanguage language_from_environment(const Environment& env);

// What a command line says: the settings, and the arguments that are no
// flag (the verb and its operands), in order.
struct CommandLine {
    Settings settings;
    std::vector<std::string> positional;
};

// Flags of the `addon-app` command (see --help); `--flag value` and
// `--flag=value`. `args` are the arguments after the program name (argv + 1).
// An unknown flag or a bad value is refused with a clear error. Settings not
// named keep their defaults; empty folders are filled afterwards
// (assets/scenes from `defaults`, data/gallery/language from `env`).
platform::Result<CommandLine> parse_settings(std::span<char*> args, const DefaultDirs& defaults,
                                             const Environment& env);
// Same, for arguments held as strings (the page's address, a test, a fuzz
// input).
platform::Result<CommandLine> parse_settings(const std::vector<std::string>& args, const DefaultDirs& defaults,
                                             const Environment& env);
// Same, with the process environment and the folders found from
// /proc/self/exe, the source tree the build was configured from last.
platform::Result<CommandLine> parse_settings(std::span<char*> args);

// The flags as --help shows them.
std::string settings_usage();

// One flag as a reader is told of it, straight from the table the parser
// reads, so that help and documentation can be checked against the parser.
struct FlagDescription {
    Flag flag;
    std::string_view name;
    // The one-letter form (`-V`), or 0.
    char short_name = 0;
    // What the value is called; empty for a switch.
    std::string_view value;
    std::string_view help;
    // The bracketed default of --help; empty when there is none.
    std::string shown_default;
};
std::vector<FlagDescription> describe_flags();

class AppSettings final : public platform::AppInfo {
public:
    explicit AppSettings(const Settings& settings);

    platform::PlatformKind platform_kind() const override { return m_platform; }
    platform::SystemLanguage system_language() const override { return m_language; }
    std::string package_id() const override { return m_package_id; }
    std::string asset_folder() const override { return m_assets; }
    std::string data_folder() const override { return m_data; }
    std::string ad_key() const override { return m_ad_key; }
    std::string download_url() const override { return m_download_url; }
    std::string gallery_folder() const { return m_gallery; }

    void set_language(platform::SystemLanguage language) { m_language = language; }
    void set_platform(platform::PlatformKind kind) { m_platform = kind; }
    // Reaches components made from now on: those that have theirs keep it.
    void set_download_url(std::string url) { m_download_url = std::move(url); }

private:
    platform::PlatformKind m_platform;
    platform::SystemLanguage m_language;
    std::string m_package_id, m_assets, m_data, m_gallery, m_ad_key, m_download_url;
};

} // namespace host
