/*
 * Translates languages and platforms to short text names and back. One constant table per kind
 * serves both directions, scanned from the front, so a new row extends both lookups at once. A
 * miss never throws: each function has its own fallback.
 */
#include "platform/app_info.h"

#include <array>
#include <utility>

namespace platform {
namespace {
// The size must grow with the rows: too small fails to compile, too large leaves blank rows whose
// empty name would match an empty code.
constexpr std::array<std::pair<std::string_view, SystemLanguage>, 14> kLanguages{{
    {"en", SystemLanguage::english},
    {"ru", SystemLanguage::russian},
    {"es", SystemLanguage::spanish},
    {"pt", SystemLanguage::portuguese},
    {"ar", SystemLanguage::arabic},
    {"de", SystemLanguage::german},
    {"fr", SystemLanguage::french},
    {"uk", SystemLanguage::ukrainian},
    {"it", SystemLanguage::italian},
    {"pl", SystemLanguage::polish},
    {"tr", SystemLanguage::turkish},
    {"zh", SystemLanguage::chinese},
    {"ja", SystemLanguage::japanese},
    {"ko", SystemLanguage::korean},
}};

constexpr std::array<std::pair<std::string_view, PlatformKind>, 4> kPlatforms{{
    {"android", PlatformKind::android},
    {"windows-editor", PlatformKind::windows_editor},
    {"linux", PlatformKind::linux},
    {"ios", PlatformKind::ios},
}};
} // namespace

// Matches the whole code, case included: "en" is found, while "EN" and "en-US" give unknown.
SystemLanguage language_from_code(std::string_view code)
{
    for (const auto& [name, language] : kLanguages)
        if (name == code)
            return language;
    return SystemLanguage::unknown;
}

std::string_view language_code(SystemLanguage language)
{
    for (const auto& [name, value] : kLanguages)
        if (value == language)
            return name;
    // No row has this name, so language_from_code turns it back into unknown.
    return "unknown";
}

std::optional<PlatformKind> platform_from_name(std::string_view name)
{
    for (const auto& [text, kind] : kPlatforms)
        if (text == name)
            return kind;
    // Empty rather than a default kind, so the caller can tell an unlisted name from a real
    // platform.
    return std::nullopt;
}

std::string_view platform_name(PlatformKind kind)
{
    for (const auto& [text, value] : kPlatforms)
        if (value == kind)
            return text;
    return "android";
}

} // namespace platform
