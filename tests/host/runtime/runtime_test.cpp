/*
 * Drives a runtime through small JSON scenes and checks when components get their moments, how
 * routines wait and end, and how errors are contained. Probes write each moment into a shared
 * journal, which most tests clear just before the step they examine and then compare whole, so an
 * extra moment fails as surely as a missing one. Time is virtual with a fixed step in all but the
 * last test, so waits fall on exact frames; that last one moves a steady clock by hand. Log lines
 * are captured and compared too.
 */
#include "host/runtime/runtime.h"
#include "host/runtime/runtime_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using runtime_test::CaptureLog;
using runtime_test::Probe;

namespace {

// The root probe has a target while "later" has none, which makes UseTarget fail there. "button"
// hides and shows the same screen in one click, and "broken" puts a failing call before a good
// one. "later" starts hidden, so its probe exists in the scene but has not been created.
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

// The order of the members matters: the log is in place before the runtime is built and stays
// until after it is gone, and the registry is filled before the runtime receives it. The journal
// and the counter are static, so the constructor resets what an earlier test left.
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
    // Picks one component's moments out of the journal and strips the tag. The colon is part of
    // the prefix, so a tag that merely begins with another is not mixed in.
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

// Waits a number of times in a row and notes the frame in which the last wait ended. The routine
// outlives the call that makes it, so what its pointers refer to must live until it ends. A
// routine ended early leaves finished_frame untouched, but its local is still destroyed with the
// frame.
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
    // One frame above and two here make three frame moments, with the first run only ahead of the
    // first of them.
    EXPECT_EQ((std::vector<std::string>{"first_run", "frame", "frame", "frame"}), moments_of("root"));
    EXPECT_TRUE(moments_of("later").empty()) << "a hidden component is neither created nor run";
}

// Showing the node creates and shows its component at once, outside any frame, while the first run
// waits for the next frame. Hiding and showing it again brings only another show: neither create
// nor first_run comes twice.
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
    // Starting a routine runs it up to its first wait, so its local already exists before any
    // frame.
    EXPECT_EQ(1, Probe::locals_alive);
    Probe::journal.clear();

    ASSERT_TRUE(runtime.click("main/button"));

    // The root stays visible and gets nothing, and the two probes below it are shown again without
    // being created anew.
    EXPECT_EQ((std::vector<std::string>{"screen:show", "inner:show"}), Probe::journal);
    EXPECT_EQ(0, Probe::locals_alive) << "ending a routine destroys its frame";
    // Five waits of 0.1 s need half a second, so a routine that had survived would have finished
    // within this one.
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
    // A wait ends on the first frame at or after its due time, so 0.05 s is 3 frames at 1/60, 2.5
    // and so 3 at 1/50, 5 at 1/100, and 1.5 and so 2 at 1/30. A hundred waits give the frames
    // listed. The slowest case takes 200/30, about 6.7 s, which fits in the 10 s run.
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
    // The lambda captures nothing and takes pointers as parameters: parameters are copied into the
    // coroutine's frame, while captures would stay in the closure object and be lost with it.
    auto routine = [](bool* g, std::vector<std::string>* t) -> platform::StepRoutine {
        t->push_back("before");
        auto until = platform::wait_until([g] { return *g; });
        co_await until;
        t->push_back("after");
    };
    runtime.find_component<Probe>("main")->start(routine(&gate, &trace));
    EXPECT_EQ((std::vector<std::string>{"before"}), trace);
    // A false condition keeps the routine waiting however many frames pass; it goes on in the
    // first frame after the gate opens.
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
    ASSERT_TRUE(runtime.click("main/broken")) << "a failing call is contained; the press counts";
    ASSERT_EQ(1u, log.errors());
    // The message names the operation that failed, the path of the node it ran on, and the field
    // that was not set.
    EXPECT_EQ("test::Probe.UseTarget failed at main/later: reference test::Probe.target is not set",
              log.lines.back().text);
    // The next call of the same click still ran, and frames go on.
    EXPECT_EQ((std::vector<std::string>{"root:touch"}), Probe::journal);
    runtime.frame();
    EXPECT_EQ(1u, log.errors());
    EXPECT_EQ("frame", moments_of("root").back());
}

// The exception leaves the coroutine after its wait, so it is raised inside a frame and not in
// start. The runtime logs it with the component's type and path and drops the routine, and run_for
// returns normally.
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

TEST_F(RuntimeTest, ASceneListThatCannotBeReadIsRefusedOnOneLineAndTheListBeforeItStays)
{
    const std::string dir = ::testing::TempDir() + "scene_lists";
    std::filesystem::create_directories(dir);
    // Writes the file and returns its path; with null text it only returns the path, which gives
    // the case of a file that does not exist.
    auto list = [&](const std::string& name, const char* text) {
        if (text)
            std::ofstream(dir + "/" + name) << text;
        return dir + "/" + name;
    };
    ASSERT_TRUE(runtime.load_scene_list(list("good.json", R"({"scenes": {"0": "a.json", "7": "sub/b.json"}})")));
    // Paths in a list are taken relative to the folder of the list file, not to the working
    // directory.
    const std::map<int, std::string> good{{0, dir + "/a.json"}, {7, dir + "/sub/b.json"}};
    EXPECT_EQ(good, runtime.scene_list());

    struct Case {
        const char* name;
        const char* text; // null: no such file
        std::string line; // the whole line, or how it starts (ends in ": ")
    };
    const auto broken = [&](const char* name) { return "the scene list " + dir + "/" + name + " is broken: "; };
    // The cut text is 11 characters long, so the error is reported at column 12, just past its
    // end. An index has to be digits that fit the index type: a sign, a word, an empty name and
    // 99999999999, too large for a 32-bit int, are all refused.
    const Case cases[] = {
        {"missing.json", nullptr, "cannot read the scene list " + dir + "/missing.json: No such file or directory"},
        {"cut.json", R"({"scenes": )",
         broken("cut.json") +
             "syntax error at line 1, column 12: unexpected end of input; expected '[', '{', or a literal"},
        {"other.json", R"({"files": {}})", broken("other.json")},
        {"named.json", R"({"scenes": {"main": "a.json"}})",
         broken("named.json") + "scene index \"main\" is not a whole number"},
        {"negative.json", R"({"scenes": {"-1": "a.json"}})",
         broken("negative.json") + "scene index \"-1\" is not a whole number"},
        {"huge.json", R"({"scenes": {"99999999999": "a.json"}})",
         broken("huge.json") + "scene index \"99999999999\" is not a whole number"},
        {"blank.json", R"({"scenes": {"": "a.json"}})",
         broken("blank.json") + "scene index \"\" is not a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count below covers this load alone.
        log.lines.clear();
        auto loaded = runtime.load_scene_list(list(c.name, c.text));
        ASSERT_FALSE(loaded);
        ASSERT_EQ(1u, log.lines.size());
        EXPECT_EQ(platform::LogLevel::error, log.lines[0].level);
        EXPECT_EQ(loaded.error(), log.lines[0].text);
        // A line ending in ": " gives only the start of the message, so the wording after it is
        // left open; the others must match to the last character.
        if (c.line.ends_with(": "))
            EXPECT_EQ(0u, loaded.error().rfind(c.line, 0)) << loaded.error();
        else
            EXPECT_EQ(c.line, loaded.error());
        // Checked after every refusal, so a list that was only partly taken over would show.
        EXPECT_EQ(good, runtime.scene_list());
    }
}

TEST_F(RuntimeTest, SceneLoadIsPerformedAtTheEndOfTheFrameAndDestroysOnlyCreatedComponents)
{
    const std::string dir = ::testing::TempDir();
    {
        std::FILE* f = std::fopen((dir + "/other.json").c_str(), "w");
        std::fputs(R"({"name": "other", "components": [{"type": "test::Probe", "fields": {"tag": "other"}}]})", f);
        std::fclose(f);
    }
    // Scene 0 is loaded from text under its index, so its path is never opened; only the path of
    // scene 5 has to be real.
    runtime.set_scene_list({{0, "unused"}, {5, dir + "/other.json"}});
    ASSERT_TRUE(runtime.load_scene_text(kScene, "scene.json", 0));
    runtime.frame();
    int steps = 0;
    std::int64_t finished = -1;
    // Still waiting when the scene changes. Its local must be gone afterwards, which shows that
    // unloading a scene also ends its routines.
    runtime.find_component<Probe>("main")->start(repeat_waits(3, 1, &steps, &finished, &runtime));
    Probe::journal.clear();

    runtime.request_scene(5);
    EXPECT_EQ(0, runtime.scene_index()) << "not before the frame ends";
    runtime.frame();
    EXPECT_EQ(5, runtime.scene_index());
    EXPECT_EQ(0, Probe::locals_alive);
    // Frame moments of the old scene, then its created components say goodbye, children first.
    EXPECT_EQ((std::vector<std::string>{"root:frame", "screen:frame", "inner:frame", "inner:destroy", "screen:destroy",
                                        "root:destroy", "other:create", "other:show"}),
              Probe::journal);

    // An index the list lacks leaves the current scene running and logs an error once the frame
    // ends.
    runtime.request_scene(42);
    runtime.frame();
    EXPECT_EQ(5, runtime.scene_index());
    EXPECT_EQ("no scene with index 42", log.lines.back().text);
}

// Both moments go through the tree parent first. The probe on "later" is missing from the list
// because it has not been created.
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
    struct Case {
        const char* path;
        const char* why;
    };
    // Each path fails for a reason of its own: no node, a node that is hidden, and a node that is
    // shown but has no button.
    for (const auto& c :
         {Case{"main/nothing", "no node at main/nothing"}, Case{"main/later", "main/later is not shown"},
          Case{"main/screen", "main/screen is not a button"}}) {
        auto clicked = runtime.click(c.path);
        ASSERT_FALSE(clicked) << c.path;
        EXPECT_EQ(c.why, clicked.error());
    }
}

TEST_F(RuntimeTest, BackKeyAndPointerAreDownForOneFrameOnly)
{
    ASSERT_TRUE(runtime.load_scene_text(kScene, "scene.json"));
    // The press is only noted here; it reads as down from within the next frame, where routine
    // conditions are tested, and is up again once that frame is over.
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

namespace {

// main > a > b > c, main > a > e (hidden at load), main > d.
constexpr const char* kNested = R"({
  "name": "main",
  "children": [
    {"name": "a", "components": [{"type": "test::Probe", "fields": {"tag": "a"}}],
     "children": [
       {"name": "b", "components": [{"type": "test::Probe", "fields": {"tag": "b"}}],
        "children": [{"name": "c", "components": [{"type": "test::Probe", "fields": {"tag": "c"}}]}]},
       {"name": "e", "shown": false, "components": [{"type": "test::Probe", "fields": {"tag": "e"}}]}]},
    {"name": "d", "components": [{"type": "test::Probe", "fields": {"tag": "d"}}]}
  ]})";

// What the tree's own shown flags say, walking to the root.
bool walked_shown(const host::Node& node)
{
    // Works the answer out from the flags alone, to hold against the one the runtime gives; a
    // single hidden ancestor is enough to hide the node.
    for (const host::Node* n = &node; n; n = n->parent())
        if (!n->shown_self())
            return false;
    return true;
}

} // namespace

// Each step is checked in three ways: the show moments it causes, shown_in_hierarchy on every node
// against a walk to the root, and which components get a frame afterwards. Moments come only from
// nodes whose visibility really changes, so repeating a step, or changing a flag under a hidden
// parent, causes none.
TEST_F(RuntimeTest, ShownInHierarchyFollowsEveryHideAndShowAndTellsOnlyNodesThatChange)
{
    struct Step {
        const char* node;
        bool shown;
        std::vector<std::string> told; // the show moments this step makes
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // "e" is hidden at load, so its first real showing brings a create before the show. In that
    // case its own flag is set while "a" is hidden, and nothing happens until "a" is shown.
    const Case cases[] = {
        {"hide a parent, then its child, then show the parent: the child stays hidden",
         {{"a", false, {}}, {"a/b", false, {}}, {"a", true, {"a:show"}}, {"a/b", true, {"b:show", "c:show"}}}},
        {"show a child under a hidden parent: nothing is shown until the parent is",
         {{"a", false, {}}, {"a/e", true, {}}, {"a", true, {"a:show", "b:show", "c:show", "e:create", "e:show"}}}},
        {"hide and show the root", {{"", false, {}}, {"", true, {"a:show", "b:show", "c:show", "d:show"}}}},
        {"hide, show and hide a leaf, and again what it already is",
         {{"a/b/c", false, {}}, {"a/b/c", false, {}}, {"a/b/c", true, {"c:show"}}, {"a/b/c", true, {}}}},
        {"hide inner nodes bottom up, show them top down",
         {{"a/b/c", false, {}},
          {"a/b", false, {}},
          {"a", false, {}},
          {"a", true, {"a:show"}},
          {"a/b", true, {"b:show"}},
          {"a/b/c", true, {"c:show"}}}},
        {"hide the root with a hidden subtree inside, show it: the subtree stays hidden",
         {{"a", false, {}}, {"", false, {}}, {"", true, {"d:show"}}, {"a", true, {"a:show", "b:show", "c:show"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded again for each case, because the flags set by one case would otherwise carry over
        // into the next.
        ASSERT_TRUE(runtime.load_scene_text(kNested, "nested.json"));
        runtime.frame();
        for (const auto& step : c.steps) {
            SCOPED_TRACE(std::string(step.node) + (step.shown ? " shown" : " hidden"));
            Probe::journal.clear();
            // An empty node name stands for the root itself.
            const std::string path = *step.node ? std::string("main/") + step.node : "main";
            runtime.find_node(path)->set_shown(step.shown);
            EXPECT_EQ(step.told, Probe::journal);
            runtime.scene()->walk(
                [](host::Node& n) { EXPECT_EQ(walked_shown(n), n.shown_in_hierarchy()) << n.path(); });
            // The frame loop goes by the same flags.
            Probe::journal.clear();
            runtime.frame();
            for (const auto& slot : runtime.scene()->slots()) {
                // The cast holds because the nested scene has probes and no other components.
                const auto tag = static_cast<const Probe&>(*slot.component).tag;
                // Exactly one entry is asked for, so a component run twice in a frame fails just
                // like one left out.
                const bool framed = std::count(Probe::journal.begin(), Probe::journal.end(), tag + ":frame") == 1;
                EXPECT_EQ(walked_shown(*slot.node), framed) << tag;
            }
        }
    }
}

namespace {

// Says when its frame goes, by the number it was given.
struct Farewell {
    int number;
    std::vector<int>* ended;
    ~Farewell() { ended->push_back(number); }
};

// Notes its number in woke only if the wait runs out, but in ended however it ends, through the
// local's destructor. Both vectors have to outlive the routine, as that destructor still writes to
// one of them.
platform::StepRoutine wait_then_end(int number, double seconds, std::vector<int>* ended, std::vector<int>* woke)
{
    Farewell local{number, ended};
    auto wait = platform::wait_seconds(seconds);
    co_await wait;
    woke->push_back(number);
}

} // namespace

TEST_F(RuntimeTest, RoutinesOfOneComponentEndInTheOrderTheyStartedWhicheverEndedBefore)
{
    ASSERT_TRUE(runtime.load_scene_text(kNested, "nested.json"));
    auto* a = runtime.find_component<Probe>("main/a");
    auto* d = runtime.find_component<Probe>("main/d");
    std::vector<int> ended, woke;
    // Some end by themselves first: the first, middle ones (4 after its
    // neighbour 3) and the last one started.
    const double waits[] = {0.01, 100, 0.01, 0.02, 100, 0.01};
    for (int i = 0; i < 6; ++i)
        a->start(wait_then_end(i + 1, waits[i], &ended, &woke));
    d->start(wait_then_end(10, 100, &ended, &woke));
    runtime.run_frames(2);
    EXPECT_EQ((std::vector<int>{1, 3, 6, 4}), ended);
    // Started after others have ended, so it has to join the routines still alive behind 2 and 5.
    a->start(wait_then_end(7, 100, &ended, &woke));

    runtime.find_node("main/a")->set_shown(false);

    // Hiding the node ends what was left, in the order 2, 5, 7 in which they started.
    EXPECT_EQ((std::vector<int>{1, 3, 6, 4, 2, 5, 7}), ended);
    EXPECT_EQ(1u, runtime.routine_count()) << "another component's routine goes on";
    // Started again after the others ended: it is linked and ended like the first.
    runtime.find_node("main/a")->set_shown(true);
    a->start(wait_then_end(8, 100, &ended, &woke));
    runtime.find_node("main/a")->set_shown(false);
    EXPECT_EQ(8, ended.back());
    EXPECT_EQ((std::vector<int>{1, 3, 6, 4}), woke);
    runtime.find_node("main")->set_shown(false); // nothing outlives the journals above
}

TEST_F(RuntimeTest, TimedWaitsStillComeInDueOrderAfterManyEndedRoutinesAreDropped)
{
    ASSERT_TRUE(runtime.load_scene_text(kNested, "nested.json"));
    std::vector<int> ended, woke;
    auto* d = runtime.find_component<Probe>("main/d");
    // Due in an order unlike the order they start in; two are due together.
    const double waits[] = {0.4, 0.3, 0.5, 0.3, 0.6, 0.45, 0.7, 0.35};
    for (int i = 0; i < 8; ++i)
        d->start(wait_then_end(i + 1, waits[i], &ended, &woke));
    // Far more records of ended routines than live ones, due among them.
    auto* a = runtime.find_component<Probe>("main/a");
    // These are due from 0.1 s to 0.299 s, ahead of all the live ones, and are ended before any
    // frame runs. None of their numbers may turn up in woke.
    for (int i = 0; i < 200; ++i)
        a->start(wait_then_end(100 + i, 0.1 + 0.001 * i, &ended, &woke));
    runtime.find_node("main/a")->set_shown(false);
    // Longer than the longest live wait of 0.7 s, so all eight have woken by the end.
    runtime.run_for(1);
    EXPECT_EQ((std::vector<int>{2, 4, 8, 1, 6, 3, 5, 7}), woke);
    EXPECT_EQ(0u, runtime.routine_count());
    runtime.find_node("main")->set_shown(false); // nothing outlives the journals above
}

namespace {

// The steady clock a real-time runtime reads, moved by the test.
std::chrono::steady_clock::time_point g_steady{};
std::chrono::steady_clock::time_point test_steady() { return g_steady; }

} // namespace

// The app in the background (a hidden page, a minimised window) pauses its
// runtime: on real time the steady time that passes meanwhile is not the
// app's, so a wait started before goes on where it was on return.
TEST(RuntimePausedTime, TheAppsTimeStandsWhilePausedAndWaitsResumeWhereTheyWere)
{
    using std::chrono::milliseconds;
    CaptureLog log;
    platform::TypeRegistry registry;
    runtime_test::register_probe(registry);
    // Set back before the clock is made from it, so the app's time counts from zero.
    g_steady = {};
    host::Runtime runtime(registry, host::Clock::real_time(&test_steady));
    ASSERT_TRUE(runtime.load_scene_text(kScene, "scene.json"));
    int steps = 0;
    std::int64_t finished = -1;
    runtime.find_component<Probe>("main")->start(repeat_waits(1, 10, &steps, &finished, &runtime));

    // Moves the steady clock first and then runs a frame, so the frame sees the time that has just
    // passed.
    auto frame_after = [&](milliseconds ms) {
        g_steady += ms;
        runtime.frame();
    };
    frame_after(milliseconds(6000));
    ASSERT_EQ(6'000'000, runtime.now_us());
    runtime.set_paused(true);
    // Time passes without a frame, as it does while the app is in the background.
    g_steady += milliseconds(8000);
    EXPECT_EQ(6'000'000, runtime.clock().current_us()) << "the time stands while paused";
    runtime.set_paused(false);
    EXPECT_EQ(6'000'000, runtime.clock().current_us());
    frame_after(milliseconds(1000));
    EXPECT_EQ(7'000'000, runtime.now_us()) << "the hidden 8 s are not the app's";
    EXPECT_EQ(0, steps) << "the 10 s wait has 3 s to go";
    // Brings the app's time to 9.999 s, one millisecond short of the 10 s wait; the next
    // millisecond ends it.
    frame_after(milliseconds(2999));
    EXPECT_EQ(0, steps);
    frame_after(milliseconds(1));
    EXPECT_EQ(1, steps);

    // Pausing twice, or resuming what runs, changes nothing.
    runtime.set_paused(false);
    runtime.set_paused(true);
    runtime.set_paused(true);
    // Falls between pause and resume, so it does not count: 10 s and the 250 ms after the resume
    // make 10.25 s.
    g_steady += milliseconds(500);
    runtime.set_paused(false);
    frame_after(milliseconds(250));
    EXPECT_EQ(10'250'000, runtime.now_us());
}
