// Cost of one full-size screenshot (1080 x 1920) of the main screen: drawing
// it and writing the PNG, and the PNG writing alone beside SDL_image's writer
// at its default compression (what screenshots used before), so that both
// figures come from one run. The tour takes fourteen of these.
#include "app/all_types.h"
#include "front/png_writer.h"
#include "front/renderer.h"
#include "front/screenshot.h"
#include "host/host.h"
#include "platform/registry.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// The main screen after its start-up, in a scratch folder of its own.
class MainScreen {
public:
    MainScreen()
    {
        std::string pattern = (fs::temp_directory_path() / "addon-screenshot-bench-XXXXXX").string();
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
    std::string shot_path() const { return (m_root / "shot.png").string(); }

private:
    fs::path m_root;
    platform::TypeRegistry m_registry;
    std::unique_ptr<host::Host> m_host;
    bool m_loaded = false;
};

void report_size(benchmark::State& state, const std::string& path)
{
    std::error_code ec;
    state.counters["png_kB"] = static_cast<double>(fs::file_size(path, ec)) / 1024.0;
}

// What a `screenshot` line costs: a renderer of its own, the frame, the file.
void BM_SaveScreenshot(benchmark::State& state)
{
    MainScreen screen;
    if (!screen.loaded()) {
        state.SkipWithError("the main scene did not load");
        return;
    }
    const std::string path = screen.shot_path();
    for (auto _ : state) {
        std::string error;
        if (!front::save_screenshot(screen.host(), path, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    report_size(state, path);
}
BENCHMARK(BM_SaveScreenshot)->Unit(benchmark::kMillisecond);

enum class Writer { ours, sdl_image_default };

void BM_WritePng(benchmark::State& state, Writer writer)
{
    MainScreen screen;
    if (!screen.loaded()) {
        state.SkipWithError("the main scene did not load");
        return;
    }
    front::Renderer renderer(screen.host().settings().assets_dir, 1080, 1920);
    renderer.draw(screen.host());
    const std::string path = screen.shot_path();
    for (auto _ : state) {
        std::string error;
        const bool written = writer == Writer::ours ? front::write_png(*renderer.surface(), path, error)
                                                    : IMG_SavePNG(renderer.surface(), path.c_str()) == 0;
        if (!written) {
            state.SkipWithError(writer == Writer::ours ? error.c_str() : IMG_GetError());
            return;
        }
    }
    report_size(state, path);
}
BENCHMARK_CAPTURE(BM_WritePng, ours, Writer::ours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WritePng, sdl_image_default, Writer::sdl_image_default)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
