// A complete host for component tests: the real runtime on virtual time, the
// real services on fresh temporary folders (removed afterwards), every app
// component type registered, and helpers to drive a scene and read what the
// app logged and did.
//
//     TestHost t;                      // ads "instant", opener "record", dt 1/60
//     ASSERT_TRUE(t.load(R"({...scene...})"));
//     t.click("main/s1/btn");
//     t.run(0.5);
//     EXPECT_TRUE(t.logged("saved", platform::LogLevel::message));
//     EXPECT_TRUE(t.events().has("file-written", t.data_dir() + "/x.zip"));
#pragma once

#include "host/host.h"
#include "host/runtime/runtime.h"
#include "host/services/host_events.h"
#include "host/services/log_sinks.h"
#include "platform/app_info.h"
#include "platform/log.h"
#include "platform/registry.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TestHostOptions {
    platform::SystemLanguage language = platform::SystemLanguage::english;
    platform::PlatformKind platform = platform::PlatformKind::android;
    // An --ads profile: a name ("instant", "default", "nofill", ...) or "key=value,...".
    std::string ads_profile = "instant";
    // "record" or "system".
    std::string opener = "record";
    // Frame step of the virtual clock.
    host::FrameStep dt{1, 60};
    // Scenes folder (scenes.json is loaded when present); empty: none.
    std::string scenes_dir;
    // The package identifier the app reports; empty: the program's default.
    std::string package_id;
    // The app's key at the ad network; empty: the program's default.
    std::string ad_key;
    // The sample screen's web address; empty: the program's default.
    std::string download_url;
};

class TestHost {
public:
    explicit TestHost(const TestHostOptions& options = {});
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    host::Host& host() { return *m_host; }
    host::Runtime& runtime();
    host::HostEvents& events();
    const platform::TypeRegistry& registry() const { return m_registry; }

    // Loads the scene text as scene 0 (between frames). False (and an error
    // line in the log) when the scene is refused.
    bool load(std::string_view scene_json);
    // Frames until at least this much virtual time has passed.
    void run(double seconds);
    void frames(int count);
    // Presses the button now; a failed click fails the test with the reason.
    void click(std::string_view path);

    // Every log line so far (with level and virtual time).
    std::vector<host::LogLine> lines() const;
    // A line with exactly this text (and this level, when given) was logged.
    bool logged(std::string_view text, std::optional<platform::LogLevel> level = std::nullopt) const;
    std::size_t count_logged(std::string_view text) const;
    // All lines as one text, one a line, "[level] text": for failure messages.
    std::string log_text() const;

    // Writes a file into the asset folder (folders in the name are created).
    void put_asset(std::string_view name, std::span<const std::byte> bytes);
    void put_asset(std::string_view name, std::string_view text);

    std::string data_dir() const { return m_data.string(); }
    std::string gallery_dir() const { return m_gallery.string(); }
    std::string asset_dir() const { return m_assets.string(); }

private:
    std::filesystem::path m_root, m_assets, m_data, m_gallery;
    platform::TypeRegistry m_registry;
    std::unique_ptr<host::Host> m_host;
};
