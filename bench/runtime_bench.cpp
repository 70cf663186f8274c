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

// The big scene on a runtime of its own, with the log silenced; routines
// are started on one of its components.
class BigScene {
public:
    BigScene() : m_registry(make_registry()), m_runtime(m_registry, host::Clock::virtual_time({1, 60}))
    {
        platform::set_log_sink(&m_log);
        m_loaded = m_runtime.load_scene_text(big_scene(), "bench.json");
    }
    ~BigScene() { platform::set_log_sink(nullptr); }

    bool loaded() const { return m_loaded; }
    host::Runtime& runtime() { return m_runtime; }
    void start_sleepers(int count, double seconds)
    {
        auto* owner = m_runtime.find_component<Idle>("main/s0/n8");
        for (int i = 0; i < count; ++i)
            owner->start(sleeper(seconds));
    }
    // Frames measured after one frame of settling in.
    void measure(benchmark::State& state)
    {
        if (!m_loaded) {
            state.SkipWithError("scene refused");
            return;
        }
        m_runtime.frame();
        for (auto _ : state)
            m_runtime.frame();
    }

private:
    NullLog m_log;
    platform::TypeRegistry m_registry;
    host::Runtime m_runtime;
    bool m_loaded = false;
};

void IdleFrameOf500NodesAnd50Components(benchmark::State& state)
{
    BigScene scene;
    scene.measure(state);
}
BENCHMARK(IdleFrameOf500NodesAnd50Components)->Unit(benchmark::kMicrosecond);

// Routines alive, all waiting far in the future: none is due in the measured frames.
void FrameWithRoutinesWaiting(benchmark::State& state)
{
    BigScene scene;
    scene.start_sleepers(static_cast<int>(state.range(0)), 1e6);
    scene.measure(state);
    state.counters["alive"] = static_cast<double>(scene.runtime().routine_count());
}
BENCHMARK(FrameWithRoutinesWaiting)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Routines alive, a fixed number of them due every frame: the cost follows the due ones.
void FrameWith100DueAmongRoutines(benchmark::State& state)
{
    BigScene scene;
    scene.start_sleepers(100, 1.0 / 60);
    scene.start_sleepers(static_cast<int>(state.range(0)) - 100, 1e6);
    scene.measure(state);
}
BENCHMARK(FrameWith100DueAmongRoutines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
