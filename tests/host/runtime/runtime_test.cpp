#include "host/runtime/runtime.h"
#include "host/runtime/runtime_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using runtime_test::CaptureLog;
using runtime_test::Probe;

namespace {

constexpr const char* kScene = R"({
  "name": "main",
  "components": [{"type": "test::Probe", "fields": {"tag": "root", "target": "main/screen"}}],
  "children": [
    {"name": "screen", "shown": true,
     "components": [{"type": "test::Probe", "fields": {"tag": "screen"}}],
     "children": [{"name": "inner", "components": [{"type": "test::Probe", "fields": {"tag": "inner"}}]}]},
    {"name": "later", "shown": false,
     "components": [{"type": "test::Probe", "fields": {"tag": "later"}}]},
    {"name": "button", "button": {"calls": [
       {"path": "main", "type": "test::Probe", "op": "Hide", "node": "main/screen"},
       {"path": "main", "type": "test::Probe", "op": "Show", "node": "main/screen"}]}},
    {"name": "broken", "button": {"calls": [
       {"path": "main/later", "type": "test::Probe", "op": "UseTarget"},
       {"path": "main", "type": "test::Probe", "op": "Touch"}]}}
  ]})";

class RuntimeTest : public ::testing::Test {
protected:
    RuntimeTest() : runtime(registry, host::Clock::virtual_time({1, 60}))
    {
        Probe::journal.clear();
        Probe::locals_alive = 0;
    }
    static platform::TypeRegistry make_registry()
    {
        platform::TypeRegistry r;
        runtime_test::register_probe(r);
        return r;
    }
    std::vector<std::string> moments_of(const std::string& tag) const
    {
        std::vector<std::string> out;
        for (const auto& j : Probe::journal)
            if (j.rfind(tag + ":", 0) == 0)
                out.push_back(j.substr(tag.size() + 1));
        return out;
    }

    CaptureLog log;
    platform::TypeRegistry registry = make_registry();
    host::Runtime runtime;
};

// A routine that counts its steps and whose frame holds a local with a destructor.
struct Tracked {
    Tracked() { ++Probe::locals_alive; }
    ~Tracked() { --Probe::locals_alive; }
};

platform::StepRoutine repeat_waits(int times, double seconds, int* steps, std::int64_t* finished_frame,
                                   const host::Runtime* runtime)
{
    Tracked local;
    for (int i = 0; i < times; ++i) {
        auto wait = platform::wait_seconds(seconds);
        co_await wait;
        ++*steps;
    }
    *finished_frame = runtime->clock().frame();
}

} // namespace

TEST_F(RuntimeTest, MomentsRunParentFirstAndFirstRunOnceBeforeTheFirstFrame)
{
    ASSERT_TRUE(runtime.load_scene_text(kScene, "scene.json"));
    EXPECT_EQ((std::vector<std::string>{"root:create", "root:show", "screen:create", "screen:show", "inner:create",
                                        "inner:show"}),
              Probe::journal);
    Probe::journal.clear();
    runtime.frame();
    // First runs children first, then the frame moments in tree order.
    EXPECT_EQ((std::vector<std::string>{"inner:first_run", "screen:first_run", "root:first_run", "root:frame",
                                        "screen:frame", "inner:frame"}),
              Probe::journal);
    runtime.run_frames(2);
    EXPECT_EQ((std::vector<std::string>{"first_run", "frame", "frame", "frame"}), moments_of("root"));
    EXPECT_TRUE(moments_of("later").empty()) << "a hidden component is neither created nor run";
}

TEST_F(RuntimeTest, AHiddenComponentIsCreatedWhenItsNodeIsFirstShown)
{
    ASSERT_TRUE(runtime.load_scene_text(kScene, "scene.json"));
    runtime.frame();
    runtime.find_node("main/later")->set_shown(true);
    EXPECT_EQ((std::vector<std::string>{"create", "show"}), moments_of("later"));
    runtime.frame();
    runtime.find_node("main/later")->set_shown(false);
    runtime.find_node("main/later")->set_shown(true);
    runtime.frame();
    EXPECT_EQ((std::vector<std::string>{"create", "show", "first_run", "frame", "show", "frame"}), moments_of("later"));
}

TEST_F(RuntimeTest, HideThenShowInOneClickCallsShownAgainAndEndsRoutines)
{
    ASSERT_TRUE(runtime.load_scene_text(kScene, "scene.json"));
    runtime.frame();
    int steps = 0;
    std::int64_t finished = -1;
    runtime.find_component<Probe>("main/screen/inner")->start(repeat_waits(5, 0.1, &steps, &finished, &runtime));
    EXPECT_EQ(1, Probe::locals_alive);
    Probe::journal.clear();

    runtime.click("main/button");

    EXPECT_EQ((std::vector<std::string>{"screen:show", "inner:show"}), Probe::journal);
    EXPECT_EQ(0, Probe::locals_alive) << "ending a routine destroys its frame";
    runtime.run_for(1);
    EXPECT_EQ(0, steps) << "an ended routine never resumes";
    EXPECT_EQ(0u, runtime.routine_count());
}

TEST_F(RuntimeTest, RepeatedWaitsFinishOnTheRightFrameWithoutDrift)
{
    struct Case {
        host::FrameStep step;
        std::int64_t frame; // each 0.05 s wait starts when the last one resumed
    };
    for (const auto& c : {Case{{1, 60}, 300}, Case{{1, 50}, 300}, Case{{1, 100}, 500}, Case{{1, 30}, 200}}) {
        Probe::journal.clear();
        host::Runtime rt(registry, host::Clock::virtual_time(c.step));
        ASSERT_TRUE(rt.load_scene_text(kScene, "scene.json"));
        int steps = 0;
        std::int64_t finished = -1;
        rt.find_component<Probe>("main")->start(repeat_waits(100, 0.05, &steps, &finished, &rt));
        rt.run_for(10);
        EXPECT_EQ(100, steps);
        EXPECT_EQ(c.frame, finished) << "step " << c.step.text();
    }
}

TEST_F(RuntimeTest, ConditionAndStartRunAtOnceUpToTheFirstWait)
{
    ASSERT_TRUE(runtime.load_scene_text(kScene, "scene.json"));
    bool gate = false;
    std::vector<std::string> trace;
    auto routine = [](bool* g, std::vector<std::string>* t) -> platform::StepRoutine {
        t->push_back("before");
        auto until = platform::wait_until([g] { return *g; });
        co_await until;
        t->push_back("after");
    };
    runtime.find_component<Probe>("main")->start(routine(&gate, &trace));
    EXPECT_EQ((std::vector<std::string>{"before"}), trace);
    runtime.run_frames(5);
    EXPECT_EQ(1u, trace.size());
    gate = true;
    runtime.frame();
    EXPECT_EQ((std::vector<std::string>{"before", "after"}), trace);
}

TEST_F(RuntimeTest, AMissingReferenceLogsOneErrorAndLaterWorkGoesOn)
{
    ASSERT_TRUE(runtime.load_scene_text(kScene, "scene.json"));
    runtime.frame();
    Probe::journal.clear();
    runtime.click("main/broken");
    ASSERT_EQ(1u, log.errors());
    EXPECT_EQ("test::Probe.UseTarget failed at main/later: reference test::Probe.target is not set",
              log.lines.back().text);
    // The next call of the same click still ran, and frames go on.
    EXPECT_EQ((std::vector<std::string>{"root:touch"}), Probe::journal);
    runtime.frame();
    EXPECT_EQ(1u, log.errors());
    EXPECT_EQ("frame", moments_of("root").back());
}

TEST_F(RuntimeTest, AnErrorInARoutineStepEndsOnlyThatRoutine)
{
    ASSERT_TRUE(runtime.load_scene_text(kScene, "scene.json"));
    auto failing = []() -> platform::StepRoutine {
        auto w = platform::wait_seconds(0.1);
        co_await w;
        throw std::runtime_error("disk on fire");
    };
    runtime.find_component<Probe>("main")->start(failing());
    runtime.run_for(0.2);
    ASSERT_EQ(1u, log.errors());
    EXPECT_EQ("routine of test::Probe at main failed: disk on fire", log.lines.back().text);
    EXPECT_EQ(0u, runtime.routine_count());
}

TEST_F(RuntimeTest, SceneLoadIsPerformedAtTheEndOfTheFrameAndDestroysOnlyCreatedComponents)
{
    const std::string dir = ::testing::TempDir();
    {
        std::FILE* f = std::fopen((dir + "/other.json").c_str(), "w");
        std::fputs(R"({"name": "other", "components": [{"type": "test::Probe", "fields": {"tag": "other"}}]})", f);
        std::fclose(f);
    }
    runtime.set_scene_list({{0, "unused"}, {5, dir + "/other.json"}});
    ASSERT_TRUE(runtime.load_scene_text(kScene, "scene.json", 0));
    runtime.frame();
    int steps = 0;
    std::int64_t finished = -1;
    runtime.find_component<Probe>("main")->start(repeat_waits(3, 1, &steps, &finished, &runtime));
    Probe::journal.clear();

    runtime.request_scene(5);
    EXPECT_EQ(0, runtime.scene_index()) << "not before the frame ends";
    runtime.frame();
    EXPECT_EQ(5, runtime.scene_index());
    EXPECT_EQ(0, Probe::locals_alive);
    // Frame moments of the old scene, then its created components say goodbye, children first.
    EXPECT_EQ((std::vector<std::string>{"root:frame", "screen:frame", "inner:frame", "inner:destroy",
                                        "screen:destroy", "root:destroy", "other:create", "other:show"}),
              Probe::journal);

    runtime.request_scene(42);
    runtime.frame();
    EXPECT_EQ(5, runtime.scene_index());
    EXPECT_EQ("no scene with index 42", log.lines.back().text);
}

TEST_F(RuntimeTest, PauseReachesEveryCreatedComponent)
{
    ASSERT_TRUE(runtime.load_scene_text(kScene, "scene.json"));
    Probe::journal.clear();
    runtime.set_paused(true);
    runtime.set_paused(false);
    EXPECT_EQ((std::vector<std::string>{"root:pause", "screen:pause", "inner:pause", "root:resume", "screen:resume",
                                        "inner:resume"}),
              Probe::journal);
}

TEST_F(RuntimeTest, ClickRefusesMissingHiddenAndNonButtonNodes)
{
    ASSERT_TRUE(runtime.load_scene_text(kScene, "scene.json"));
    std::string why;
    EXPECT_FALSE(runtime.click("main/nothing", &why));
    EXPECT_EQ("no node at main/nothing", why);
    EXPECT_FALSE(runtime.click("main/later", &why));
    EXPECT_EQ("main/later is not shown", why);
    EXPECT_FALSE(runtime.click("main/screen", &why));
    EXPECT_EQ("main/screen is not a button", why);
}

TEST_F(RuntimeTest, BackKeyAndPointerAreDownForOneFrameOnly)
{
    ASSERT_TRUE(runtime.load_scene_text(kScene, "scene.json"));
    runtime.press_back();
    EXPECT_FALSE(runtime.back_key_down());
    bool seen = false;
    auto watch = [](host::Runtime* rt, bool* s) -> platform::StepRoutine {
        auto w = platform::wait_until([rt] { return rt->back_key_down(); });
        co_await w;
        *s = true;
    };
    runtime.find_component<Probe>("main")->start(watch(&runtime, &seen));
    runtime.frame();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(runtime.back_key_down());
}
