// The runtime that stands in for the game engine: it loads scenes by index,
// calls component moments, runs step routines on a clock and delivers what
// the platform services produced, one frame at a time.
//
// Frame order (Runtime::frame):
//   1. input for this frame (back key, primary pointer) becomes visible;
//   2. frame sources deliver, in the order they were added (completed
//      fetches, then queued ad network events);
//   3. first runs of newly activated components (children before parents),
//      then frame moments of components shown in the hierarchy, in tree order;
//   4. routines whose waits are over are resumed (timed waits by due time,
//      then conditions, then fetches; each routine at most once a frame);
//   5. a requested scene load is performed: the old scene's routines end,
//      its created components get their destroyed moment, then it goes.
//
// Activation: a component whose node is shown in the hierarchy is created
// (on_create) and then shown (on_show) when its scene loads or its node
// first becomes shown; its first run comes before its first frame moment.
// Hiding a node ends the routines of every component under it at once.
//
// Containment: an error that leaves a moment, a button operation or a
// routine step becomes one error-level log line saying what and where; the
// operation ends, what it changed stays, and the runtime goes on.
#pragma once

#include "host/common/clock.h"
#include "host/common/frame_source.h"
#include "host/common/runtime_link.h"
#include "host/runtime/scene.h"
#include "host/runtime/scene_loader.h"
#include "host/runtime/scheduler.h"
#include "platform/component.h"
#include "platform/registry.h"
#include "platform/result.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class Runtime final : public platform::ComponentHost, public RuntimeLink, public platform::Input {
public:
    Runtime(const platform::TypeRegistry& registry, Clock clock);
    ~Runtime() override;
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const platform::TypeRegistry& registry() const { return m_registry; }

    // --- scenes
    // scenes.json: {"scenes": {"0": "splash_publisher.json", ...}}, files
    // relative to it. A list that cannot be read keeps the one there was.
    platform::Status load_scene_list(const std::string& scenes_json_path);
    void set_scene_list(std::map<int, std::string> files) { m_scene_files = std::move(files); }
    const std::map<int, std::string>& scene_list() const { return m_scene_files; }
    // Loads now (between frames). On failure the current scene stays and the
    // error is returned; it is logged as one error line here as well (and so
    // are the scene list's), since a load the app requested at the end of a
    // frame has no caller to tell.
    platform::Status load_scene(int index);
    platform::Status load_scene_file(const std::string& path, int index = -1);
    platform::Status load_scene_text(std::string_view json, const std::string& file_label, int index = -1);
    // How deep nodes may nest in the scenes loaded from now on: scene files
    // keep the loader's limit; a program's own generated trees may go deeper.
    void set_scene_depth_limit(std::size_t nodes) { m_scene_depth_limit = nodes; }
    // The app's own texts, which labels with a key show: each such label
    // takes its text in the display language of the moment it is shown.
    void use_texts(const TextTable* texts) { m_texts = texts; }
    // RuntimeLink: performed at the end of the current frame.
    void request_scene(int index) override;
    void request_quit() override { m_quit = true; }
    bool quit_requested() const { return m_quit; }

    Scene* scene() const { return m_scene.get(); }
    int scene_index() const { return m_scene ? m_scene->index() : -1; }
    std::shared_ptr<Node> find_node(std::string_view path) const;
    template <class T>
    T* find_component(std::string_view path) const
    {
        auto node = find_node(path);
        if (!node)
            return nullptr;
        for (const auto& c : node->components())
            if (auto* typed = dynamic_cast<T*>(c.get()))
                return typed;
        return nullptr;
    }
    // Listeners told after each scene load (index).
    void on_scene_loaded(std::function<void(int)> listener) { m_scene_listeners.push_back(std::move(listener)); }

    // --- frames
    void frame();
    // Frames until the clock has moved on by at least this long.
    void run_for(double seconds);
    void run_frames(int count);
    std::int64_t now_us() const override { return m_clock.now_us(); }
    double now_seconds() const { return static_cast<double>(m_clock.now_us()) / 1e6; }
    const Clock& clock() const { return m_clock; }
    void add_frame_source(FrameSource* source) { m_sources.push_back(source); }
    // When a frame next has work to do: input, a first run or a scene load
    // waiting for one, a routine's wait, a frame source's delivery. Frame
    // moments are not foreseen: a loop that sleeps until then runs them only
    // in the frames asked for, which is enough for moments that answer input
    // (input always asks for a frame).
    FrameNeed next_need() const;

    // --- input
    platform::Input& input() override { return *this; }
    bool back_key_down() const override
    {
        m_back_asked = true;
        return m_back_now;
    }
    // Whether a component of the last frame asked about the back key: on
    // a screen where none does, pressing it does nothing, and a front may
    // let the person's back gesture leave the app instead.
    bool back_key_heard() const { return m_back_heard; }
    bool pointer_down() const override { return m_pointer_now; }
    // Go down in the next frame.
    void press_back() { m_back_next = true; }
    void press_pointer() { m_pointer_next = true; }
    // Presses the button now. Refused, with the reason, when the path does
    // not exist, is not shown in the hierarchy or is not a button; a call
    // that fails is contained and logged, and the press still counts.
    platform::Status click(std::string_view path);
    // One drag event over the node: its drag-accepting components (or the
    // nearest ancestor's) get it. Refused, with the reason, when nothing takes it.
    platform::Status drag(std::string_view path, float dx, float dy);
    void set_paused(bool paused);
    bool paused() const { return m_paused; }

    // --- ComponentHost
    void start_routine(platform::Component& owner, platform::StepRoutine routine) override;
    std::size_t routine_count() const { return m_scheduler.alive(); }

    // Called by the scene tree when a subtree's shown-in-hierarchy state changed.
    void hierarchy_changed(Node& node, bool shown);

    // Runs fn, turning an error that leaves it into one error line:
    // "<what> failed at <where>: <error>".
    void contain(std::string_view what, std::string_view where, const std::function<void()>& fn);
    // The same for a component moment; the line is only built when needed,
    // as this runs for every shown component every frame.
    template <class F>
    void contain_moment(const ComponentSlot& slot, const char* moment, F&& fn)
    {
        try {
            fn();
        } catch (...) {
            report_moment_error(slot, moment, std::current_exception());
        }
    }

private:
    void install(std::unique_ptr<Scene> scene);
    void unload();
    void activate(Node& node);
    void deactivate(Node& node);
    void run_first_runs();
    std::string describe(std::uint64_t slot_id) const;
    void report_moment_error(const ComponentSlot& slot, const char* moment, std::exception_ptr error);

    const platform::TypeRegistry& m_registry;
    Clock m_clock;
    RoutineScheduler m_scheduler;
    std::map<int, std::string> m_scene_files;
    std::size_t m_scene_depth_limit = SceneLoader::max_depth;
    const TextTable* m_texts = nullptr;
    std::unique_ptr<Scene> m_scene;
    std::optional<int> m_requested_scene;
    std::vector<FrameSource*> m_sources;
    std::vector<std::function<void(int)>> m_scene_listeners;
    std::vector<std::uint64_t> m_first_run_pending;
    std::uint64_t m_next_slot_id = 1;
    bool m_quit = false;
    bool m_paused = false;
    bool m_back_next = false, m_back_now = false;
    // Asked about in the frame that runs; in the last frame that ran.
    mutable bool m_back_asked = false;
    bool m_back_heard = false;
    bool m_pointer_next = false, m_pointer_now = false;
};

} // namespace host
