// Cost of drawing one frame of the main screen (scene 2 after its start-up:
// cards with pictures, buttons with labels, the banner strip) with the
// software renderer at 540 x 960. The window draws every frame this way.
// Also the first frame of one long label, whose wrapping should cost what
// its length costs.
#include "front/renderer.h"
#include "host/host.h"
#include "main_screen.h"

#include <benchmark/benchmark.h>

#include <cstdint>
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

// A label of `words` words in a box nearly as large as the canvas, drawn on
// a fresh renderer each time: its text is wrapped anew.
void BM_DrawLongLabelCold(benchmark::State& state)
{
    std::string text;
    const char* words[] = {"blocks", "and", "a", "torch", "light", "the", "cave", "tonight"};
    for (std::int64_t i = 0; i < state.range(0); ++i)
        text += (i ? " " : "") + std::string(words[i % 8]);
    view::DisplayList list;
    view::TextItem item;
    item.box = {40, 100, 1000, 1700};
    item.text = text;
    item.size = 30;
    item.color = {255, 255, 255, 255};
    item.align = host::Align::left;
    list.items.emplace_back(item);
    for (auto _ : state) {
        front::Renderer renderer(std::string(ADDON_SOURCE_DIR) + "/assets", 540, 960);
        renderer.draw(list);
    }
}
BENCHMARK(BM_DrawLongLabelCold)->Arg(8'000)->Arg(80'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
