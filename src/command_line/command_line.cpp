/*
 * Turns command-line arguments and environment variables into the settings of a run. One table of
 * flags drives lookup, value checks, defaults and help text, so a new flag needs an entry there
 * and a case in apply(). Parsing first reads the arguments in order, stopping at the first error,
 * and only then fills what was left unnamed, because a default such as the data folder depends on
 * other flags. The fill-in step takes an empty folder as "not named", which holds because
 * set_path() refuses empty values. The overload without defaults adds the real process: its
 * environment and the folders found from its executable.
 */
#include "command_line/command_line.h"

#include "host/common/clock.h"
#include "host/services/ad_network_sim.h"
#include "host/services/fetch_service.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace command_line {
namespace {

// The source tree this program was configured from: the folders' last resort
// for a binary built or copied outside it.
fs::path configured_source_dir()
{
#ifdef ADDON_SOURCE_DIR
    return ADDON_SOURCE_DIR;
#else
    // An empty path makes find_default_dirs() skip its last step.
    return {};
#endif
}

// An unset variable and one set to nothing both come back empty, so callers need only test
// empty().
std::string env_text(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool is_dir(const fs::path& path)
{
    // The error_code overload does not throw: a missing or unreadable path simply counts as no
    // folder.
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// XDG_PICTURES_DIR from user-dirs.dirs: XDG_PICTURES_DIR="$HOME/Pictures".
std::string pictures_from_user_dirs(const Environment& env)
{
    fs::path config = !env.xdg_config_home.empty() ? fs::path(env.xdg_config_home) : fs::path(env.home) / ".config";
    // With neither variable set the path above would be relative, and a file below the current
    // folder would be read.
    if (env.xdg_config_home.empty() && env.home.empty())
        return {};
    // A file that cannot be opened needs no check: the first getline fails and the function ends
    // with the empty result.
    std::ifstream in(config / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        constexpr std::string_view key = "XDG_PICTURES_DIR=";
        // The key must start the line, so commented-out and indented entries are passed over.
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        // The size test keeps a lone quote, which is both front and back, from giving a negative
        // length.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Only a leading $HOME is replaced, by dropping its five characters: "$HOME/Pictures" with
        // home /home/u becomes /home/u/Pictures.
        if (value.rfind("$HOME", 0) == 0)
            value = env.home + value.substr(5);
        // "$HOME/" alone means the feature is off: no pictures folder of its own.
        if (value.empty() || fs::path(value) == fs::path(env.home) || fs::path(value) == fs::path(env.home + "/"))
            return {};
        // The first matching line decides; later ones are not read.
        return value;
    }
    return {};
}

// The position gives the power of 1024, less one: K at 0 is 1024, T at 3 is 1024 to the fourth.
// Parsing and printing both rely on this order.
constexpr std::string_view kByteSuffixes = "KMGT";

// "1048576", "64K", "512M", "1G", "2T" (binary multiples, either case).
// Nothing for zero, other suffixes, or counts that do not fit.
std::optional<std::uint64_t> parse_byte_count(std::string_view text)
{
    // Reading into an unsigned type makes from_chars refuse a minus sign; it also refuses a plus
    // sign, leading spaces and numbers beyond 64 bits.
    std::uint64_t count = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (ec != std::errc() || count == 0)
        return std::nullopt;
    // What follows the digits: empty for a plain count, otherwise it must be exactly one suffix
    // letter, so "64KB" is refused.
    std::string_view rest(end, static_cast<std::size_t>(text.data() + text.size() - end));
    if (rest.empty())
        return count;
    if (rest.size() != 1)
        return std::nullopt;
    const char upper = rest[0] >= 'a' && rest[0] <= 'z' ? static_cast<char>(rest[0] - 'a' + 'A') : rest[0];
    const auto power = kByteSuffixes.find(upper);
    if (power == std::string_view::npos)
        return std::nullopt;
    // G is at position 2, so its shift is 10 * 3 = 30 bits.
    const unsigned shift = 10 * static_cast<unsigned>(power + 1);
    // Tested before shifting, since the shift would silently drop high bits. For T the limit is
    // 2^24 - 1: 16777215T fits, 16777216T would be 2^64 and is refused.
    if (count > (UINT64_MAX >> shift))
        return std::nullopt;
    return count << shift;
}

// The shortest exact form: 1073741824 -> "1G", 1536 -> "1536".
std::string byte_count_text(std::uint64_t count)
{
    std::size_t power = 0;
    // Divides only while nothing is lost, so 1572864 stops at 1536 and prints "1536K". The size
    // bound stops at T, and the zero test keeps 0 from being printed as "0T".
    while (power < kByteSuffixes.size() && count != 0 && count % 1024 == 0) {
        count /= 1024;
        ++power;
    }
    return std::to_string(count) + (power == 0 ? std::string() : std::string(1, kByteSuffixes[power - 1]));
}

constexpr std::int64_t kMostFetchSeconds = 86'400;

// A whole number of seconds from 1 to a day.
std::optional<std::chrono::seconds> parse_fetch_seconds(std::string_view text)
{
    std::int64_t seconds = 0;
    // The end must be reached, so "30s" and "1.5" are refused. A negative number does parse here
    // and falls to the range test.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec != std::errc() || end != text.data() + text.size() || seconds < 1 || seconds > kMostFetchSeconds)
        return std::nullopt;
    return std::chrono::seconds(seconds);
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "org.example.app": parts of letters, digits and _, each starting with a letter.
bool is_package_id(std::string_view id)
{
    // True where a letter must come next: at the start and after each dot. That refuses "a..b" at
    // the second dot and "a.1b" at the digit.
    bool part_start = true;
    for (char c : id) {
        if (c == '.') {
            if (part_start)
                return false;
            part_start = true;
        } else if (part_start) {
            if (!is_ascii_letter(c))
                return false;
            part_start = false;
        } else if (!is_ascii_letter(c) && !(c >= '0' && c <= '9') && c != '_') {
            return false;
        }
    }
    // Still true for an empty text or one ending in a dot, so both are refused.
    return !part_start;
}

// Every flag of the command, in the order --help lists them. A default value
// is a new host::Settings' own, written as the flag takes it, and shown in
// brackets; a default note describes a default decided elsewhere (found
// folders, the environment, the kind of run). A line break in the help is kept, and the
// bracket follows on the same line unless the help ends with one.
struct FlagInfo {
    Flag flag;
    std::string_view name;
    // What the value is called in --help; empty for a switch.
    std::string_view value;
    std::string_view help;
    // Owned text, since several defaults are formatted from numbers; the other texts are views of
    // string literals.
    std::string default_value;
    std::string_view default_note;
    // The one-letter form, as `-V`; 0 for none.
    char short_name = 0;
};

const std::vector<FlagInfo>& flag_table()
{
    // Both statics are built on first use and live to the end of the process, so pointers and
    // views into the table stay valid for callers.
    static const host::Settings d;
    static const std::vector<FlagInfo> table = {
        {Flag::assets, "assets", "DIR", "the read-only asset folder", "", "installed or repository assets/"},
        {Flag::scenes, "scenes", "DIR", "the scene folder with scenes.json", "", "installed or repository scenes/"},
        {Flag::data, "data", "DIR", "the private data folder", "", "$XDG_DATA_HOME/PACKAGE/files"},
        {Flag::gallery, "gallery", "DIR", "the picture gallery folder", "", "the user's pictures folder"},
        {Flag::language, "language", "CODE",
         "the system language: en ru es pt ar de fr uk it pl tr zh ja ko,\na locale such as pt_BR.UTF-8, or unknown",
         "", "from LC_ALL, LC_MESSAGES or LANG"},
        {Flag::platform, "platform", "NAME", "android, windows-editor, linux or ios",
         std::string(platform::platform_name(d.platform)), ""},
        {Flag::package, "package", "ID", "the package identifier", d.package_id, ""},
        {Flag::ads, "ads", "PROFILE",
         "simulated ad network: default, instant, nofill, showfail,\n"
         "early-close, or key=value,... (startup, latency, length in\n"
         "seconds; fill, showfail, watch-to-end, reload yes/no)",
         d.ads_profile.text(), ""},
        {Flag::ad_key, "ad-key", "KEY", "the application key at the ad network", d.ad_key, ""},
        {Flag::download_url, "download-url", "URL", "the sample screen's web address\n", d.download_url, ""},
        {Flag::store_page, "store-page", "URL",
         "the store page the browser opens and shares for a market://\nlink, {package} standing for the package "
         "identifier\n",
         d.store_page, ""},
        {Flag::opener, "opener", "MODE", "record or system: how files and URLs are opened\n", "",
         "system in the window, record in play"},
        {Flag::dt, "dt", "SECONDS", "frame step of virtual time, such as 1/60 or 0.02", d.dt.text(), ""},
        {Flag::scene, "scene", "N", "the first scene", std::to_string(d.first_scene), ""},
        {Flag::max_download, "max-download", "BYTES",
         "the largest body one fetch takes, in bytes or with K, M, G or T\n(binary multiples)",
         byte_count_text(d.max_download), ""},
        {Flag::fetch_stall, "fetch-stall", "SECONDS", "a web fetch fails after this long at under 1 KiB/s",
         std::to_string(d.fetch_stall.count()), ""},
        {Flag::fetch_timeout, "fetch-timeout", "SECONDS", "a web fetch fails when not done in this time",
         std::to_string(d.fetch_timeout.count()), ""},
        {Flag::trace, "trace", "FILE", "write a JSON-lines trace", "", ""},
        {Flag::help, "help", "", "this text (the verb help shows it too)", "", "", 'h'},
        {Flag::version, "version", "", "the program's version", "", "", 'V'},
    };
    return table;
}

// Names must match in full; there are no abbreviations. Returns null for an unknown name.
const FlagInfo* find_flag(std::string_view name)
{
    for (const auto& flag : flag_table())
        if (flag.name == name)
            return &flag;
    return nullptr;
}

const FlagInfo* find_short_flag(char name)
{
    // The zero test keeps entries without a letter from matching a zero character.
    for (const auto& flag : flag_table())
        if (flag.short_name != 0 && flag.short_name == name)
            return &flag;
    return nullptr;
}

// What --help shows in brackets: the default value, else the note on it.
std::string_view shown_default(const FlagInfo& flag)
{
    return !flag.default_value.empty() ? std::string_view(flag.default_value) : flag.default_note;
}

// One flag's value on its way into the settings.
struct FlagValue {
    // Both members are references, so a FlagValue must not outlive the apply() call that makes it.
    const FlagInfo& flag;
    const std::string& value;

    // "--FLAG VALUE: why".
    platform::Status bad(std::string_view why) const
    {
        return platform::error("--" + std::string(flag.name) + " " + value + ": " + std::string(why));
    }
};

// Checks only that a path was given, not that it exists. Empty must be refused because
// parse_settings() would later replace it with the default, hiding the user's mistake.
platform::Status set_path(const FlagValue& v, std::string& field)
{
    if (v.value.empty())
        return v.bad("a path is needed");
    field = v.value;
    return {};
}

platform::Status set_language(const FlagValue& v, host::Settings& s)
{
    // A locale text is fine too ("pt_BR.UTF-8"); "unknown" asks for none.
    std::string code = v.value == "unknown" ? v.value : language_of_locale(v.value);
    // The result `unknown` can mean an unrecognised code or an explicit request for none; the code
    // text tells them apart below.
    auto language = platform::language_from_code(code);
    if (language == platform::SystemLanguage::unknown && code != "unknown")
        return v.bad("not a known language code (en ru es pt ar de fr uk it pl tr zh ja ko, or unknown)");
    s.language = language;
    return {};
}

platform::Status set_platform(const FlagValue& v, host::Settings& s)
{
    auto kind = platform::platform_from_name(v.value);
    if (!kind)
        return v.bad("not a platform (android, windows-editor, linux, ios)");
    s.platform = *kind;
    return {};
}

// Matches the exact lower-case words only.
platform::Status set_opener(const FlagValue& v, host::Settings& s)
{
    if (v.value == "record")
        s.opener = host::OpenerMode::record;
    else if (v.value == "system")
        s.opener = host::OpenerMode::system;
    else
        return v.bad("record or system");
    return {};
}

platform::Status set_frame_step(const FlagValue& v, host::Settings& s)
{
    auto step = host::FrameStep::parse(v.value);
    if (!step)
        return v.bad("not a frame step from 1 us to " + std::to_string(host::FrameStep::max_seconds) +
                     " s (a fraction's denominator at most " + std::to_string(host::FrameStep::max_denominator) +
                     "), such as 1/60 or 0.02");
    s.dt = *step;
    return {};
}

platform::Status set_max_download(const FlagValue& v, host::Settings& s)
{
    auto bytes = parse_byte_count(v.value);
    if (!bytes)
        return v.bad("not a byte count from 1 to " + std::to_string(UINT64_MAX) + ", such as 1048576, 512M or 1G");
    s.max_download = *bytes;
    return {};
}

// Serves both fetch limits; the caller passes the field to write. Each is checked alone, not
// against the other.
platform::Status set_fetch_seconds(const FlagValue& v, std::chrono::seconds& field)
{
    auto seconds = parse_fetch_seconds(v.value);
    if (!seconds)
        return v.bad("not a whole number of seconds from 1 to " + std::to_string(kMostFetchSeconds));
    field = *seconds;
    return {};
}

platform::Status set_first_scene(const FlagValue& v, host::Settings& s)
{
    int index = 0;
    auto [end, ec] = std::from_chars(v.value.data(), v.value.data() + v.value.size(), index);
    // Signs and trailing text are handled as for the fetch seconds: "-1" parses and is refused as
    // negative, "2x" is refused for its leftover. A number too large for int sets ec.
    if (ec != std::errc() || end != v.value.data() + v.value.size() || index < 0)
        return v.bad("not a scene index from 0 to " + std::to_string(std::numeric_limits<int>::max()));
    s.first_scene = index;
    return {};
}

// Each case checks the value before writing its field, so a refused value leaves the settings as
// they were. When a flag is repeated, the last value stands. For a switch the value is empty and
// ignored.
platform::Status apply(const FlagInfo& flag, const std::string& value, host::Settings& s)
{
    const FlagValue v{flag, value};
    auto bad = [&v](std::string_view why) { return v.bad(why); };
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new flag missing here.
    switch (flag.flag) {
    case Flag::assets: return set_path(v, s.assets_dir);
    case Flag::scenes: return set_path(v, s.scenes_dir);
    case Flag::data: return set_path(v, s.data_dir);
    case Flag::gallery: return set_path(v, s.gallery_dir);
    case Flag::trace: return set_path(v, s.trace_file);
    case Flag::language: return set_language(v, s);
    case Flag::platform: return set_platform(v, s);
    case Flag::package:
        // It names a folder below the data home: only a package identifier
        // can never climb out of it nor name the home itself.
        if (!is_package_id(value))
            return bad(
                "not a package identifier: parts of letters, digits and _, each starting with a letter, "
                "with a dot between two parts, such as org.example.app");
        s.package_id = value;
        return {};
    case Flag::ads: {
        host::AdsSetting ads(std::string{value});
        // The setting carries the outcome of reading its text, so the error comes from there, and
        // it is moved into the settings only once it holds a profile.
        if (!ads.profile())
            return bad(ads.profile().error());
        s.ads_profile = std::move(ads);
        return {};
    }
    case Flag::ad_key:
        if (value.empty())
            return bad("a key is needed");
        s.ad_key = value;
        return {};
    case Flag::download_url:
        if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0)
            return bad("not an http or https address");
        s.download_url = value;
        return {};
    case Flag::store_page:
        if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0)
            return bad("not an http or https address");
        s.store_page = value;
        return {};
    case Flag::opener: return set_opener(v, s);
    case Flag::dt: return set_frame_step(v, s);
    case Flag::max_download: return set_max_download(v, s);
    case Flag::fetch_stall: return set_fetch_seconds(v, s.fetch_stall);
    case Flag::fetch_timeout: return set_fetch_seconds(v, s.fetch_timeout);
    case Flag::scene: return set_first_scene(v, s);
    // Only recorded: parsing goes on, so a bad flag after --help is still an error.
    case Flag::help: s.help = true; return {};
    case Flag::version: s.version = true; return {};
    }
    return {};
}

} // namespace

Environment Environment::from_process()
{
    Environment env;
    env.lc_all = env_text("LC_ALL");
    env.lc_messages = env_text("LC_MESSAGES");
    env.lang = env_text("LANG");
    env.xdg_data_home = env_text("XDG_DATA_HOME");
    env.xdg_pictures_dir = env_text("XDG_PICTURES_DIR");
    env.xdg_config_home = env_text("XDG_CONFIG_HOME");
    env.home = env_text("HOME");
    return env;
}

std::string language_of_locale(std::string_view locale)
{
    // language[_territory][.codeset][@modifier]
    auto end = locale.find_first_of("_.@-");
    // With no separator, end is npos and substr takes the whole text. "pt_BR.UTF-8" and "pt-BR"
    // both give "pt".
    auto language = locale.substr(0, end);
    // Compared before lower-casing and after the cut, so "C.UTF-8" also means no language.
    if (language == "C" || language == "POSIX")
        return {};
    std::string out;
    // Lower-cases ASCII by hand, so the result does not depend on the process's own locale.
    for (char c : language)
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

// A variable set to "C" still decides: LC_ALL=C with LANG=ru_RU.UTF-8 does not fall through to ru.
platform::SystemLanguage language_from_environment(const Environment& env)
{
    // The first variable that is set decides, as for the C library.
    for (const std::string* value : {&env.lc_all, &env.lc_messages, &env.lang})
        if (!value->empty())
            return platform::language_from_code(language_of_locale(*value));
    return platform::SystemLanguage::unknown;
}

DefaultDirs find_default_dirs(const fs::path& executable, const fs::path& configured_source)
{
    DefaultDirs dirs;
    std::error_code ec;
    // Resolves symbolic links, so a link to the program leads to the folders beside the real
    // binary. If that fails, the path is used as given.
    fs::path exe = fs::weakly_canonical(executable, ec);
    if (ec || exe.empty())
        exe = executable;
    fs::path dir = exe.parent_path();
    if (dir.empty())
        return dirs;
    // For /usr/bin/addon-app this is /usr/share/addon-app.
    fs::path share = dir.parent_path() / "share" / "addon-app";
    // Assets alone settle it here: missing scenes leave that field empty and the search ends, so
    // the two folders are not mixed from different places.
    if (is_dir(share / "assets")) {
        dirs.assets_dir = (share / "assets").string();
        if (is_dir(share / "scenes"))
            dirs.scenes_dir = (share / "scenes").string();
        return dirs;
    }
    // Writes both fields or neither, so a folder holding only one of them leaves no trace in the
    // result.
    auto holds_both = [&](const fs::path& at) {
        if (!is_dir(at / "assets") || !is_dir(at / "scenes"))
            return false;
        dirs.assets_dir = (at / "assets").string();
        dirs.scenes_dir = (at / "scenes").string();
        return true;
    };
    for (fs::path at = dir;; at = at.parent_path()) {
        if (holds_both(at))
            return dirs;
        // The root is its own parent, which ends the climb after the root itself has been tried.
        if (at == at.parent_path())
            break;
    }
    // Last, so that an installed copy always prefers its own share folder and
    // a binary inside a checkout its own tree.
    if (!configured_source.empty())
        holds_both(configured_source);
    return dirs;
}

platform::Result<CommandLine> parse_settings(std::span<char*> args, const DefaultDirs& defaults, const Environment& env)
{
    CommandLine line;
    host::Settings& settings = line.settings;
    std::vector<std::string>& positional = line.positional;
    bool flags_done = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A null pointer is read as an empty argument, which ends up among the positional ones.
        std::string arg = args[i] ? args[i] : "";
        // Exactly a dash and one more character. "--" is excluded, and so are grouped letters:
        // "-hV" is refused below as unknown. After "--" nothing is a flag any more.
        const bool short_form = !flags_done && arg.size() == 2 && arg[0] == '-' && arg[1] != '-';
        if (!short_form && (flags_done || arg.size() < 2 || arg.rfind("--", 0) != 0)) {
            // A lone "-" is an operand (standard input).
            if (!flags_done && arg.size() > 1 && arg[0] == '-')
                return platform::error("unknown option " + arg + " (see --help)");
            // Operands may stand between flags; their order is kept.
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            flags_done = true;
            continue;
        }
        // The short form keeps its dash, so the error for an unknown "-x" prints correctly without
        // a prefix.
        std::string name = short_form ? arg : arg.substr(2);
        std::optional<std::string> value;
        // Splits at the first '=' only, so --ads=latency=1 gives ads the value "latency=1".
        // "--trace=" gives an empty value, which is different from none and is left to apply() to
        // judge.
        if (auto eq = name.find('='); !short_form && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const FlagInfo* flag = short_form ? find_short_flag(arg[1]) : find_flag(name);
        if (!flag)
            return platform::error("unknown option " + std::string(short_form ? "" : "--") + name + " (see --help)");
        // From here messages use the long name, even when the user typed the letter.
        name = flag->name;
        if (flag->value.empty()) {
            if (value)
                return platform::error("--" + name + " takes no value");
            value = std::string();
        } else if (!value) {
            if (i + 1 >= args.size() || !args[i + 1])
                return platform::error("--" + name + " needs a value");
            // The next argument is taken whatever it looks like, so in "--trace --dt" the text
            // "--dt" is the file name. Advancing i keeps it from being read again as a flag.
            value = args[++i];
        }
        ADDON_TRY(apply(*flag, *value, settings));
        // Marked only after the value was accepted.
        line.mark_given(flag->flag);
    }

    if (settings.assets_dir.empty())
        settings.assets_dir = defaults.assets_dir;
    if (settings.scenes_dir.empty())
        settings.scenes_dir = defaults.scenes_dir;
    // Asks whether the flag was given rather than looking at the value, because "--language
    // unknown" is a real choice that the environment must not override.
    if (!line.given(Flag::language))
        settings.language = language_from_environment(env);
    // Done after the loop so that --package counts wherever it stood. XDG_DATA_HOME=/d with
    // package org.example.app gives /d/org.example.app/files.
    if (settings.data_dir.empty()) {
        fs::path base = !env.xdg_data_home.empty() ? fs::path(env.xdg_data_home)
                                                   : fs::path(env.home.empty() ? "." : env.home) / ".local/share";
        settings.data_dir = (base / settings.package_id / "files").string();
    }
    if (settings.gallery_dir.empty()) {
        // The variable wins over user-dirs.dirs; when neither names a folder, Pictures below the
        // home is used, or below the current folder when HOME is empty.
        std::string pictures = !env.xdg_pictures_dir.empty() ? env.xdg_pictures_dir : pictures_from_user_dirs(env);
        if (pictures.empty())
            pictures = (fs::path(env.home.empty() ? "." : env.home) / "Pictures").string();
        settings.gallery_dir = pictures;
    }
    return line;
}

platform::Result<CommandLine> parse_settings(const std::vector<std::string>& args, const DefaultDirs& defaults,
                                             const Environment& env)
{
    // The span overload takes mutable char pointers, so the strings are copied; the copy must live
    // until that call returns. Each argument ends at its first zero character, as in a real argv.
    std::vector<std::string> text(args);
    std::vector<char*> pointers;
    pointers.reserve(text.size());
    for (auto& arg : text)
        pointers.push_back(arg.data());
    return parse_settings(pointers, defaults, env);
}

platform::Result<CommandLine> parse_settings(std::span<char*> args)
{
    std::error_code ec;
    // Reads the running binary's path from Linux's /proc rather than from argv[0]. If it cannot be
    // read, no folders are searched and the asset and scene settings stay empty unless flags name
    // them.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return parse_settings(args, ec ? DefaultDirs{} : find_default_dirs(exe, configured_source_dir()),
                          Environment::from_process());
}

std::string settings_usage()
{
    const auto flag_text = [](const FlagInfo& flag) {
        std::string line = flag.short_name != 0 ? std::string("  -") + flag.short_name + ", --" : "  --";
        return line + std::string(flag.name) + (flag.value.empty() ? "" : " ") + std::string(flag.value);
    };
    // The help column starts here, after the widest flag; the flag column is
    // padded to it.
    std::size_t help_column = 24;
    // A first pass over the table finds the widest flag, plus two spaces, so that the help texts
    // line up in the second pass.
    for (const FlagInfo& flag : flag_table())
        if (!flag.help.empty())
            help_column = std::max(help_column, flag_text(flag).size() + 2);
    const std::string indent(help_column, ' ');
    std::string out = "Settings:\n";
    std::string switches;
    for (const FlagInfo& flag : flag_table()) {
        std::string line = flag_text(flag);
        if (flag.help.empty()) {
            switches += (switches.empty() ? "" : ", ") + line.substr(2);
            continue;
        }
        line.resize(std::max(line.size() + 2, help_column), ' ');
        std::string help(flag.help);
        const std::string_view shown = shown_default(flag);
        if (!shown.empty())
            help += (help.empty() || help.back() == '\n' ? "[" : " [") + std::string(shown) + "]";
        // Indents continuation lines to the help column. Stepping past the inserted spaces moves
        // on to the next line break. The bracket is added before this, so after a help text ending
        // in a break it lands indented on its own line.
        for (std::size_t at = 0; (at = help.find('\n', at)) != std::string::npos; at += 1 + indent.size())
            help.insert(at + 1, indent);
        out += line + help + "\n";
    }
    if (!switches.empty())
        out += "  " + switches + "\n";
    return out + "Flags take their value as the next argument or after '=' (--dt=1/30).\n";
}

std::vector<FlagDescription> describe_flags()
{
    std::vector<FlagDescription> out;
    // The views point into the static table and stay valid; the shown default is copied into each
    // description.
    for (const FlagInfo& flag : flag_table())
        out.push_back({flag.flag, flag.name, flag.short_name, flag.value, flag.help, std::string(shown_default(flag))});
    return out;
}

} // namespace command_line
