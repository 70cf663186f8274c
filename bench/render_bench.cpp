// Cost of drawing one frame of the main screen (scene 2 after its start-up:
// cards with pictures, buttons with labels, the banner strip) with the
// software renderer at 540 x 960. The window draws every frame this way.
#include "front/renderer.h"
#include "host/host.h"
#include "main_screen.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using bench::MainScreen;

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
