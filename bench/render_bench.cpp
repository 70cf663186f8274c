// Cost of drawing one frame of the main screen (scene 2 after its start-up:
// cards with pictures, buttons with labels, the banner strip) with the
// software renderer at 540 x 960. The window draws every frame this way.
#include "app/all_types.h"
#include "front/renderer.h"
#include "host/host.h"
#include "platform/registry.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

class MainScreen {
public:
    MainScreen()
    {
        std::string pattern = (fs::temp_directory_path() / "addon-render-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_root = pattern;
        fs::create_directories(m_root / "data");
        fs::create_directories(m_root / "gallery");
        register_all_types(m_registry);
        host::Settings s;
        s.assets_dir = std::string(ADDON_SOURCE_DIR) + "/assets";
        s.scenes_dir = std::string(ADDON_SOURCE_DIR) + "/scenes";
        s.data_dir = (m_root / "data").string();
        s.gallery_dir = (m_root / "gallery").string();
        s.language = platform::SystemLanguage::english;
        s.ads_profile = "instant";
        s.opener = host::OpenerMode::record;
        s.opener_given = true;
        s.first_scene = 2;
        m_host = std::make_unique<host::Host>(std::move(s), m_registry);
        m_loaded = m_host->load_first_scene();
        // Past the start-up: the main screen is up and the banner shows.
        m_host->runtime().run_for(16);
    }
    ~MainScreen()
    {
        m_host.reset();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    MainScreen(const MainScreen&) = delete;
    MainScreen& operator=(const MainScreen&) = delete;

    bool loaded() const { return m_loaded; }
    host::Host& host() { return *m_host; }

private:
    fs::path m_root;
    platform::TypeRegistry m_registry;
    std::unique_ptr<host::Host> m_host;
    bool m_loaded = false;
};

void BM_DrawMainScreen(benchmark::State& state)
{
    MainScreen screen;
    if (!screen.loaded()) {
        state.SkipWithError("the main scene did not load");
        return;
    }
    front::Renderer renderer(screen.host().settings().assets_dir, static_cast<int>(state.range(0)),
                             static_cast<int>(state.range(1)));
    renderer.draw(screen.host()); // pictures and texts cached, as in a running window
    for (auto _ : state) {
        renderer.draw(screen.host());
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawMainScreen)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// The first frame after start or a resize: every picture read and scaled,
// every text laid out.
void BM_DrawMainScreenCold(benchmark::State& state)
{
    MainScreen screen;
    if (!screen.loaded()) {
        state.SkipWithError("the main scene did not load");
        return;
    }
    for (auto _ : state) {
        front::Renderer renderer(screen.host().settings().assets_dir, 540, 960);
        renderer.draw(screen.host());
    }
}
BENCHMARK(BM_DrawMainScreenCold)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
