// Cost of one full-size screenshot (1080 x 1920) of the main screen: drawing
// it and writing the PNG, and the PNG writing alone beside SDL_image's writer
// at its default compression (what screenshots used before), so that both
// figures come from one run. The tour takes fourteen of these.
#include "front/png_writer.h"
#include "front/renderer.h"
#include "front/screenshot.h"
#include "host/host.h"
#include "main_screen.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using bench::MainScreen;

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
    const std::string path = screen.scratch_file("shot.png");
    for (auto _ : state) {
        if (auto saved = front::save_screenshot(screen.host(), path); !saved) {
            state.SkipWithError(saved.error().c_str());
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
    const std::string path = screen.scratch_file("shot.png");
    for (auto _ : state) {
        const auto written = writer == Writer::ours ? front::write_png(*renderer.surface(), path)
                             : IMG_SavePNG(renderer.surface(), path.c_str()) == 0 ? platform::Status()
                                                                                  : platform::error(IMG_GetError());
        if (!written) {
            state.SkipWithError(written.error().c_str());
            return;
        }
    }
    report_size(state, path);
}
BENCHMARK_CAPTURE(BM_WritePng, ours, Writer::ours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WritePng, sdl_image_default, Writer::sdl_image_default)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
