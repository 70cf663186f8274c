// The runtime's own cost per frame: an idle scene of 500 nodes and 50
// components, and frames with many routines waiting on the clock.
#include "host/runtime/runtime.h"
#include "platform/log.h"
#include "platform/registry.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

class Idle : public platform::Component {
public:
    int frames = 0;
    void on_frame() override { ++frames; }
};

class NullLog : public platform::LogSink {
public:
    void write(platform::LogLevel, std::string_view) override {}
};

platform::TypeRegistry make_registry()
{
    platform::TypeRegistry r;
    r.add(platform::TypeBuilder<Idle>("bench::Idle").build());
    return r;
}

// A root with ten screens of 49 nodes each (500 nodes), every tenth node
// carrying a component (50 components).
std::string big_scene()
{
    nlohmann::json root = {{"name", "main"}, {"children", nlohmann::json::array()}};
    int node = 1;
    for (int s = 0; s < 10; ++s) {
        nlohmann::json screen = {{"name", "s" + std::to_string(s)}, {"children", nlohmann::json::array()}};
        ++node;
        for (int i = 0; i < 49; ++i, ++node) {
            nlohmann::json n = {{"name", "n" + std::to_string(i)},
                                {"rect", {0, i * 10, 100, 10}},
                                {"label", {{"text", "item"}}}};
            if (node % 10 == 0)
                n["components"] = {{{"type", "bench::Idle"}}};
            screen["children"].push_back(n);
        }
        root["children"].push_back(screen);
    }
    return root.dump();
}

platform::StepRoutine sleeper(double seconds)
{
    for (;;) {
        auto w = platform::wait_seconds(seconds);
        co_await w;
    }
}

void IdleFrameOf500NodesAnd50Components(benchmark::State& state)
{
    NullLog log;
    platform::set_log_sink(&log);
    auto registry = make_registry();
    host::Runtime runtime(registry, host::Clock::virtual_time({1, 60}));
    if (!runtime.load_scene_text(big_scene(), "bench.json"))
        state.SkipWithError("scene refused");
    runtime.frame();
    for (auto _ : state)
        runtime.frame();
    platform::set_log_sink(nullptr);
}
BENCHMARK(IdleFrameOf500NodesAnd50Components)->Unit(benchmark::kMicrosecond);

// Routines alive, all waiting far in the future: none is due in the measured frames.
void FrameWithRoutinesWaiting(benchmark::State& state)
{
    NullLog log;
    platform::set_log_sink(&log);
    auto registry = make_registry();
    host::Runtime runtime(registry, host::Clock::virtual_time({1, 60}));
    runtime.load_scene_text(big_scene(), "bench.json");
    auto* owner = runtime.find_component<Idle>("main/s0/n8");
    for (int i = 0; i < state.range(0); ++i)
        owner->start(sleeper(1e6));
    runtime.frame();
    for (auto _ : state)
        runtime.frame();
    state.counters["alive"] = static_cast<double>(runtime.routine_count());
    platform::set_log_sink(nullptr);
}
BENCHMARK(FrameWithRoutinesWaiting)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Routines alive, a fixed number of them due every frame: the cost follows the due ones.
void FrameWith100DueAmongRoutines(benchmark::State& state)
{
    NullLog log;
    platform::set_log_sink(&log);
    auto registry = make_registry();
    host::Runtime runtime(registry, host::Clock::virtual_time({1, 60}));
    runtime.load_scene_text(big_scene(), "bench.json");
    auto* owner = runtime.find_component<Idle>("main/s0/n8");
    for (int i = 0; i < 100; ++i)
        owner->start(sleeper(1.0 / 60));
    for (int i = 100; i < state.range(0); ++i)
        owner->start(sleeper(1e6));
    runtime.frame();
    for (auto _ : state)
        runtime.frame();
    platform::set_log_sink(nullptr);
}
BENCHMARK(FrameWith100DueAmongRoutines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
