// The runtime's own costs: a frame of an idle scene of 500 nodes and 50
// components, frames with many routines waiting on the clock, a chain of
// nodes 10,000 deep (its frame and its load), the load of one node with
// 10,000 to 1,000,000 children beside the JSON library's bare parse of the
// same text, and ending 100,000 routines of one component at once.
#include "host/runtime/runtime.h"
#include "platform/log.h"
#include "platform/registry.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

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
    if (auto added = r.add(platform::TypeBuilder<Idle>("bench::Idle").build()); !added)
        throw std::runtime_error(added.error());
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
            nlohmann::json n = {
                {"name", "n" + std::to_string(i)}, {"rect", {0, i * 10, 100, 10}}, {"label", {{"text", "item"}}}};
            if (node % 10 == 0)
                n["components"] = {{{"type", "bench::Idle"}}};
            screen["children"].push_back(n);
        }
        root["children"].push_back(screen);
    }
    return root.dump();
}

constexpr int chain_depth = 10'000;

// Nodes each the only child of the one before, every one carrying a
// component. Written as text: the JSON library's own writer recurses.
std::string chain_scene(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += R"({"name": "n)" + std::to_string(i) + R"(", "components": [{"type": "bench::Idle"}])";
        if (i + 1 < depth)
            text += R"(, "children": [)";
    }
    for (int i = 0; i < depth; ++i)
        text += i == 0 ? "}" : "]}";
    return text;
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
    explicit BigScene(const std::string& json = big_scene())
        : m_registry(make_registry()), m_runtime(m_registry, host::Clock::virtual_time({1, 60}))
    {
        platform::set_log_sink(&m_log);
        // Deeper than a scene file may nest: the chains here are trees of
        // the benchmark's own making. A 10,000-deep one takes about 6 MB of
        // the main thread's stack to load.
        m_runtime.set_scene_depth_limit(chain_depth);
        m_loaded = m_runtime.load_scene_text(json, "bench.json").ok();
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

// Every component of the chain is shown; telling so must not walk to the root.
void FrameOfAChain10000Deep(benchmark::State& state)
{
    BigScene scene(chain_scene(chain_depth));
    scene.measure(state);
}
BENCHMARK(FrameOfAChain10000Deep)->Unit(benchmark::kMicrosecond);

// Each load also ends the copy loaded before it.
void LoadOfAChain10000Deep(benchmark::State& state)
{
    const auto json = chain_scene(chain_depth);
    BigScene scene(json);
    for (auto _ : state)
        if (!scene.runtime().load_scene_text(json, "chain.json")) {
            state.SkipWithError("chain refused");
            return;
        }
}
BENCHMARK(LoadOfAChain10000Deep)->Unit(benchmark::kMillisecond);

// One node with `count` children, each with a name of its own.
std::string wide_scene(std::int64_t count)
{
    std::string text = R"({"name": "main", "children": [)";
    for (std::int64_t i = 0; i < count; ++i)
        text += (i ? R"(, {"name": "n)" : R"({"name": "n)") + std::to_string(i) + R"("})";
    return text + "]}";
}

// A load should cost what reading the text costs, whatever the node count:
// compare with the bare parse below. Each load also ends the copy loaded
// before it.
void LoadOfChildren(benchmark::State& state)
{
    const auto json = wide_scene(state.range(0));
    BigScene scene(R"({"name": "empty"})");
    for (auto _ : state)
        if (!scene.runtime().load_scene_text(json, "wide.json")) {
            state.SkipWithError("wide scene refused");
            return;
        }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}
BENCHMARK(LoadOfChildren)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void RawParseOfChildren(benchmark::State& state)
{
    const auto json = wide_scene(state.range(0));
    for (auto _ : state) {
        auto parsed = nlohmann::json::parse(json);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}
BENCHMARK(RawParseOfChildren)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Hiding the node of a component with 100,000 routines ends them all. The
// scene is made and put away outside the timed part.
void EndingRoutinesOfOneComponent(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<BigScene>();
        scene->start_sleepers(count, 1e6);
        auto node = scene->runtime().find_node("main/s0/n8");
        state.ResumeTiming();
        node->set_shown(false);
        state.PauseTiming();
        if (scene->runtime().routine_count() != 0)
            state.SkipWithError("routines left alive");
        node.reset();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(EndingRoutinesOfOneComponent)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
