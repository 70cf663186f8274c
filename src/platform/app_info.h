// What the app may ask about the device and itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class PlatformKind { android, windows_editor, linux, ios };

// The device's system language: language only, no region, from a fixed list.
enum class SystemLanguage {
    unknown,
    english,
    russian,
    spanish,
    portuguese,
    arabic,
    german,
    french,
    ukrainian,
    italian,
    polish,
    turkish,
    chinese,
    japanese,
    korean,
};

// Two-letter code ("ru") to the fixed list; unknown when none fits.
SystemLanguage language_from_code(std::string_view code);
std::string_view language_code(SystemLanguage language);
// "windows-editor" to its kind; none when the name is not one of them.
std::optional<PlatformKind> platform_from_name(std::string_view name);
std::string_view platform_name(PlatformKind kind);

class AppInfo {
public:
    virtual ~AppInfo() = default;
    virtual PlatformKind platform_kind() const = 0;
    virtual SystemLanguage system_language() const = 0;
    virtual std::string package_id() const = 0;
    // Read-only folder the app ships with.
    virtual std::string asset_folder() const = 0;
    // The app's private storage.
    virtual std::string data_folder() const = 0;
    // The app's application key at the ad network.
    virtual std::string ad_key() const = 0;
    // The web address the sample screen fetches its file from.
    virtual std::string download_url() const = 0;
};

} // namespace platform
