// The settings of one run of the app, from command-line flags and the
// environment, and the app information the platform reports from them.
#pragma once

#include "host/runtime/clock.h"
#include "host/services/fetch_service.h"
#include "platform/app_info.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class OpenerMode { record, system };

struct Settings {
    std::string assets_dir;
    std::string scenes_dir;
    std::string data_dir;
    std::string gallery_dir;
    platform::SystemLanguage language = platform::SystemLanguage::unknown;
    platform::PlatformKind platform = platform::PlatformKind::android;
    std::string package_id = "org.tarnowick.addoncatalogue";
    std::string ads_profile = "default";
    // The catalogue's application key at the ad network.
    std::string ad_key = "7f3ce9a41";
    std::string download_url = "https://downloads.tarnowick.example/samples/frogGIF.gif";
    OpenerMode opener = OpenerMode::system;
    // Whether --opener was given (the verbs pick their own default otherwise).
    bool opener_given = false;
    FrameStep dt{1, 60};
    int first_scene = 0;
    // The largest body one fetch takes, in bytes.
    std::uint64_t max_download = FetchOptions::default_max_download;
    std::string trace_file;
    bool help = false;
    bool version = false;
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

// Flags of the `addon-app` command (see --help); `--flag value` and
// `--flag=value`. `args` are the arguments after the program name (argv + 1). Arguments that are no flag go to `positional` in order.
// Unknown flags and bad values: false with a clear error. Settings not named
// keep their value; empty folders are filled with defaults afterwards
// (assets/scenes from `defaults`, data/gallery/language from `env`).
bool parse_settings(std::span<char*> args, Settings& settings, std::vector<std::string>& positional,
                    std::string& error, const DefaultDirs& defaults, const Environment& env);
// Same, with the process environment and the folders found from
// /proc/self/exe, the source tree the build was configured from last.
bool parse_settings(std::span<char*> args, Settings& settings, std::vector<std::string>& positional,
                    std::string& error);

// The flags as --help shows them.
std::string settings_usage();

class AppSettings final : public platform::AppInfo {
public:
    explicit AppSettings(const Settings& settings);

    platform::PlatformKind platform_kind() const override { return m_platform; }
    platform::SystemLanguage system_language() const override { return m_language; }
    std::string package_id() const override { return m_package_id; }
    std::string asset_folder() const override { return m_assets; }
    std::string data_folder() const override { return m_data; }
    std::string gallery_folder() const { return m_gallery; }

    void set_language(platform::SystemLanguage language) { m_language = language; }
    void set_platform(platform::PlatformKind kind) { m_platform = kind; }

private:
    platform::PlatformKind m_platform;
    platform::SystemLanguage m_language;
    std::string m_package_id, m_assets, m_data, m_gallery;
};

} // namespace host
