/*
 * Builds a working host around a private folder tree and forwards test actions and log queries to
 * it. The constructor makes the folders, registers the component types, fills in the settings and
 * then creates the host; a failure at any of these steps throws. After that, scene loading, clicks
 * and time go to the runtime, while the log queries read the host's log. Assets are written
 * straight to disk under the folder the host was given.
 */
#include "support/test_host.h"

#include "app_types/app_types.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

fs::path make_temp_root()
{
    std::string pattern = (fs::temp_directory_path() / "addon-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("TestHost: cannot create a temporary folder");
    return pattern;
}

} // namespace

// m_root is declared before the other paths in the class, so it is initialized first and they can
// be built from it. Keep that declaration order.
TestHost::TestHost(const TestHostOptions& options)
    : m_root(make_temp_root()), m_assets(m_root / "assets"), m_data(m_root / "data"), m_gallery(m_root / "gallery")
{
    fs::create_directories(m_assets);
    fs::create_directories(m_data);
    fs::create_directories(m_gallery);
    // The registry must be filled before Host::create receives it below.
    if (auto registered = app_types::register_all_types(m_registry); !registered)
        throw std::runtime_error("TestHost: " + registered.error());

    host::Settings settings;
    settings.assets_dir = m_assets.string();
    settings.scenes_dir = options.scenes_dir;
    settings.data_dir = m_data.string();
    settings.gallery_dir = m_gallery.string();
    settings.language = options.language;
    settings.platform = options.platform;
    settings.ads_profile = options.ads_profile;
    // Only the exact text "system" selects the system opener; any other value, a misspelt one
    // included, records.
    settings.opener = options.opener == "system" ? host::OpenerMode::system : host::OpenerMode::record;
    settings.dt = options.dt;
    // An empty option leaves the value that Settings already holds, here and in the next two
    // checks.
    if (!options.package_id.empty())
        settings.package_id = options.package_id;
    if (!options.ad_key.empty())
        settings.ad_key = options.ad_key;
    if (!options.download_url.empty())
        settings.download_url = options.download_url;
    auto created = host::Host::create(std::move(settings), m_registry);
    if (!created)
        throw std::runtime_error("TestHost: " + created.error());
    m_host = std::move(created).value();
}

TestHost::~TestHost()
{
    // The host goes first, while its folders still exist. Left to member destruction, it would be
    // destroyed only after this body had removed them.
    m_host.reset();
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

host::Runtime& TestHost::runtime() { return m_host->runtime(); }
host::HostEvents& TestHost::events() { return m_host->events(); }

bool TestHost::load(std::string_view scene_json)
{
    return m_host->runtime().load_scene_text(scene_json, "test scene", 0).ok();
}

void TestHost::run(double seconds) { m_host->runtime().run_for(seconds); }
void TestHost::frames(int count) { m_host->runtime().run_frames(count); }

void TestHost::click(std::string_view path)
{
    // ADD_FAILURE marks the test failed but does not stop it, so the lines after a failed click
    // still run.
    if (auto clicked = m_host->runtime().click(path); !clicked)
        ADD_FAILURE() << "click " << path << " failed: " << clicked.error();
}

std::vector<host::LogLine> TestHost::lines() const { return m_host->log().lines(); }

bool TestHost::logged(std::string_view text, std::optional<platform::LogLevel> level) const
{
    // Without a level, a match at any level counts.
    return level ? m_host->log().contains(text, *level) : m_host->log().contains(text);
}

std::size_t TestHost::count_logged(std::string_view text) const { return m_host->log().count(text); }

std::string TestHost::log_text() const
{
    std::ostringstream out;
    for (const auto& line : m_host->log().lines())
        out << "[" << platform::to_string(line.level) << "] " << line.text << "\n";
    return out.str();
}

void TestHost::put_asset(std::string_view name, std::span<const std::byte> bytes)
{
    fs::path path = m_assets / fs::path(std::string(name));
    // A name such as "ui/go.png" needs its "ui" folder made first, since ofstream creates no
    // folders.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("TestHost: cannot write asset " + path.string());
}

void TestHost::put_asset(std::string_view name, std::string_view text)
{
    // Views the characters as bytes without copying; no terminating zero is written.
    put_asset(name, std::as_bytes(std::span(text.data(), text.size())));
}
