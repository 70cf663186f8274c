// The main screen of the shipped scenes (scene 2) past its start-up, on a host
// of its own with scratch data and gallery folders: what the drawing
// benchmarks draw.
#pragma once

#include "app_types/app_types.h"
#include "host/host.h"
#include "platform/registry.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace bench {

class MainScreen {
public:
    MainScreen()
    {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "addon-bench-main-screen-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_root = pattern;
        fs::create_directories(m_root / "data");
        fs::create_directories(m_root / "gallery");
        if (auto registered = app_types::register_all_types(m_registry); !registered)
            throw std::runtime_error(registered.error());
        host::Settings s;
        s.assets_dir = std::string(ADDON_SOURCE_DIR) + "/assets";
        s.scenes_dir = std::string(ADDON_SOURCE_DIR) + "/scenes";
        s.data_dir = (m_root / "data").string();
        s.gallery_dir = (m_root / "gallery").string();
        s.language = platform::SystemLanguage::english;
        s.ads_profile = "instant";
        s.opener = host::OpenerMode::record;
        s.first_scene = 2;
        auto created = host::Host::create(std::move(s), m_registry);
        if (!created)
            throw std::runtime_error(created.error());
        m_host = std::move(created).value();
        m_loaded = m_host->load_first_scene().ok();
        // Past the start-up: the main screen is up and the banner shows.
        m_host->runtime().run_for(16);
    }
    ~MainScreen()
    {
        m_host.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    MainScreen(const MainScreen&) = delete;
    MainScreen& operator=(const MainScreen&) = delete;

    bool loaded() const { return m_loaded; }
    host::Host& host() { return *m_host; }
    // A file in the scratch folder, gone with it.
    std::string scratch_file(const std::string& name) const { return (m_root / name).string(); }

private:
    std::filesystem::path m_root;
    platform::TypeRegistry m_registry;
    std::unique_ptr<host::Host> m_host;
    bool m_loaded = false;
};

} // namespace bench
