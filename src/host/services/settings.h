// The settings of one run of the app: what its host and services are made
// from, each at its default until the command line or the page says
// otherwise, and the app information the platform reports from them.
#pragma once

#include "host/common/clock.h"
#include "host/services/ad_network_sim.h"
#include "host/services/fetch_service.h"
#include "platform/app_info.h"
#include "platform/result.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace host {

enum class OpenerMode { record, system };

// Whom a run is for: the opener's default depends on it.
enum class RunKind { headless, window };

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

// Every value here is the setting's default: --help shows these, so a
// default is written once, here.
struct Settings {
    // Empty folders are filled by whoever makes the settings (the command
    // line: found beside the program, or from the environment).
    std::string assets_dir;
    std::string scenes_dir;
    std::string data_dir;
    std::string gallery_dir;
    platform::SystemLanguage language = platform::SystemLanguage::unknown;
    platform::PlatformKind platform = platform::PlatformKind::android;
    std::string package_id = "org.tarnowick.addoncatalogue";
    AdsSetting ads_profile;
    // The catalogue's application key at the ad network.
    std::string ad_key = "7f3ce9a41";
    // The web address the sample screen fetches.
    std::string download_url = "https://downloads.tarnowick.example/samples/frogGIF.gif";
    // The store page as a web address, "{package}" standing for the package
    // identifier: what the browser opens and shares for a market:// link.
    std::string store_page = "https://store.tarnowick.example/app/{package}";
    // How files and URLs are opened; nothing: the kind of run decides
    // (opener_for).
    std::optional<OpenerMode> opener;
    FrameStep dt{1, 60};
    int first_scene = 0;
    // The largest body one fetch takes, in bytes.
    std::uint64_t max_download = FetchOptions::default_max_download;
    // A web fetch fails after this long at under FetchOptions::stall_speed,
    // and when it is not done in fetch_timeout.
    std::chrono::seconds fetch_stall = FetchOptions::default_stall_limit;
    std::chrono::seconds fetch_timeout = FetchOptions::default_time_limit;
    std::string trace_file;
    bool help = false;
    bool version = false;

    // The opener named, else the desktop's for a person at the window and a
    // record of what would be opened for every headless run.
    OpenerMode opener_for(RunKind run) const;
};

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
