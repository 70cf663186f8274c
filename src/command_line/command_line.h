// The command line of `addon-app`: its flags, read into the settings of a
// run, with the folders a user expects when none is named (beside the
// program, from the environment's XDG folders and locale). The page's
// address settings speak it too.
#pragma once

#include "host/services/settings.h"
#include "platform/app_info.h"
#include "platform/result.h"

#include <bitset>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace command_line {

// The flags of the `addon-app` command. Each one's name, value and help text
// are in one table in command_line.cpp, which the parser and --help read;
// the defaults --help shows are a new host::Settings' own.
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

// What a command line says: the settings, the arguments that are no flag
// (the verb and its operands) in order, and which flags it named.
struct CommandLine {
    host::Settings settings;
    std::vector<std::string> positional;

    bool given(Flag flag) const { return m_given.test(static_cast<std::size_t>(flag)); }
    void mark_given(Flag flag) { m_given.set(static_cast<std::size_t>(flag)); }

private:
    std::bitset<flag_count> m_given;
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

} // namespace command_line
