/*
 * Runs one scene at a time: it reads scene files, installs the built scene, activates its nodes,
 * steps it frame by frame and takes clicks, drags and pauses from outside. Components are reached
 * through the scene's slots, whose ids also tie routines and queued first runs to their owners.
 * Component code can hide nodes or change the scene from inside a call, so loops check again after
 * each one and flags are set before the call they guard. Loading replaces the scene only once the
 * new one is fully built.
 */
#include "host/runtime/runtime.h"

#include "host/runtime/component_driver.h"
#include "host/runtime/scene_loader.h"
#include "platform/log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

namespace host {

using platform::ComponentDriver;

// The scheduler knows an owner only by its slot id, so the name is looked up when the error
// arrives. Rethrowing is how the message is got out of an exception_ptr.
Runtime::Runtime(const platform::TypeRegistry& registry, Clock clock)
    : m_registry(registry), m_clock(clock), m_scheduler([this](std::uint64_t owner, std::exception_ptr error) {
          try {
              std::rethrow_exception(std::move(error));
          } catch (const std::exception& e) {
              platform::log_error("routine of " + describe(owner) + " failed: " + e.what());
          } catch (...) {
              platform::log_error("routine of " + describe(owner) + " failed");
          }
      })
{
}

// Done in the body, while the scheduler and clock that destroy moments may reach are still alive.
Runtime::~Runtime() { unload(); }

std::string Runtime::describe(std::uint64_t slot_id) const
{
    // Only the current scene is searched. Ids are not reused by later scenes, so an old id cannot
    // name a new component by mistake.
    if (m_scene)
        if (auto* slot = m_scene->slot(slot_id))
            return slot->type->name + " at " + slot->node->path();
    return "a component of an ended scene";
}

// The error stops here and nothing is returned, so a caller cannot tell that fn failed.
void Runtime::contain(std::string_view what, std::string_view where, const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        platform::log_error(std::string(what) + " failed at " + std::string(where) + ": " + e.what());
    } catch (...) {
        platform::log_error(std::string(what) + " failed at " + std::string(where) + ": unknown error");
    }
}

void Runtime::report_moment_error(const ComponentSlot& slot, const char* moment, std::exception_ptr error)
{
    // Thrown again inside contain() so that moments get the same wording as other contained calls.
    contain(slot.type->name + " " + moment, slot.node->path(), [&] { std::rethrow_exception(error); });
}

// --- scenes

namespace {

// Says the error on its error line too, and hands it on.
platform::Error logged(std::string text)
{
    // Logged before the text is moved into the returned error.
    platform::log_error(text);
    return platform::error(std::move(text));
}

// A key of the scene list as an index: a whole number from 0, written as
// the C library reads one.
std::optional<int> scene_index_of(const std::string& key)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good key.
    errno = 0;
    const long index = std::strtol(key.c_str(), &end, 10);
    // The whole key must be used up: "12" gives 12, while "12a" stops at the "a" and is refused.
    // An empty key needs its own test, since its end pointer equals the end of the string. The
    // last test matters where long is wider than int.
    if (key.empty() || end != key.c_str() + key.size() || errno == ERANGE || index < 0 ||
        index > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(index);
}

} // namespace

platform::Status Runtime::load_scene_list(const std::string& scenes_json_path)
{
    auto text = SceneLoader::read_file(scenes_json_path);
    if (!text)
        return logged("cannot read the scene list " + scenes_json_path + ": " + text.error());
    // The library reports a bad file by throwing; its text goes into the line.
    try {
        auto j = nlohmann::json::parse(*text);
        const auto folder = std::filesystem::path(scenes_json_path).parent_path();
        // Filled aside and moved into place only after the last entry, so an error halfway leaves
        // the old list whole. Keys that read as the same number, such as "7" and "07", share one
        // entry, and the one visited later wins.
        std::map<int, std::string> files;
        for (const auto& [key, value] : j.at("scenes").items()) {
            const auto index = scene_index_of(key);
            if (!index)
                return logged("the scene list " + scenes_json_path + " is broken: scene index \"" + key +
                              "\" is not a whole number");
            // A value that is not a string throws here and is reported by the general handler
            // below.
            files[*index] = (folder / value.get<std::string>()).string();
        }
        m_scene_files = std::move(files);
        return {};
    } catch (const nlohmann::json::parse_error& e) {
        return logged("the scene list " + scenes_json_path + " is broken: " + SceneLoader::syntax_error(e.what()));
    } catch (const std::exception& e) {
        return logged("the scene list " + scenes_json_path + " is broken: " + e.what());
    }
}

platform::Status Runtime::load_scene(int index)
{
    auto it = m_scene_files.find(index);
    if (it == m_scene_files.end())
        return logged("no scene with index " + std::to_string(index));
    return load_scene_file(it->second, index);
}

platform::Status Runtime::load_scene_file(const std::string& path, int index)
{
    auto text = SceneLoader::read_file(path);
    if (!text)
        return logged("cannot read the scene file " + path + ": " + text.error());
    return load_scene_text(*text, path, index);
}

platform::Status Runtime::load_scene_text(std::string_view json, const std::string& file_label, int index)
{
    SceneLoader loader(m_registry, m_scene_depth_limit, m_texts);
    // The new scene is built while the old one is still in place; a failure returns before
    // install() has touched anything.
    auto scene = loader.load(json, file_label, index, this);
    if (!scene)
        return logged(scene.error());
    install(std::move(scene).value());
    // Listeners hear of the scene after its create and show moments, but before its first runs,
    // which wait for a frame.
    for (const auto& listener : m_scene_listeners)
        listener(index);
    return {};
}

void Runtime::request_scene(int index)
{
    if (!m_scene_files.count(index)) {
        // Said at once, where the request is made; the current scene stays.
        platform::log_error("no scene with index " + std::to_string(index));
        return;
    }
    // One request is kept: a later one in the same frame replaces it. Asking for the current index
    // loads that scene afresh.
    m_requested_scene = index;
}

void Runtime::install(std::unique_ptr<Scene> scene)
{
    // The old scene gets its destroy moments before the new one is in place, so the two never run
    // side by side.
    unload();
    m_scene = std::move(scene);
    m_scene->m_runtime = this;
    for (std::size_t i = 0; i < m_scene->m_slots.size(); ++i) {
        // Ids go on counting across scenes: after a first scene with three slots (1 to 3), the
        // next starts at 4. They must be set before activate(), because routines and first runs
        // started there are filed under them.
        m_scene->m_slots[i].id = m_next_slot_id++;
        m_scene->m_slot_by_id[m_scene->m_slots[i].id] = i;
    }
    if (m_scene->root().shown_self())
        activate(m_scene->root());
}

void Runtime::unload()
{
    if (!m_scene)
        return;
    // Taken out first, so that during destroy moments the runtime has no scene: find_node() gives
    // null and start_routine() refuses. Clearing m_runtime below likewise keeps set_shown() from
    // activating anything in the old tree.
    auto old = std::move(m_scene);
    m_requested_scene.reset();
    m_first_run_pending.clear();
    // Routines go first, so that no step runs against a component that has
    // already said goodbye.
    for (const auto& slot : old->m_slots)
        m_scheduler.cancel_owner(slot.id);
    old->m_runtime = nullptr;
    // Slots are taken last to first. A component that was never created gets no destroy moment.
    for (auto it = old->m_slots.rbegin(); it != old->m_slots.rend(); ++it) {
        if (!it->created)
            continue;
        auto& slot = *it;
        contain_moment(slot, "destroy", [&] { ComponentDriver::destroy(*slot.component); });
    }
    // Done after all destroy moments, so each of them still has its host. Slots that were never
    // created are detached too, since attachment does not depend on activation.
    for (auto& slot : old->m_slots)
        ComponentDriver::detach(*slot.component);
    // Whatever a destroy moment started cannot outlive its scene.
    for (const auto& slot : old->m_slots)
        m_scheduler.cancel_owner(slot.id);
}

std::shared_ptr<Node> Runtime::find_node(std::string_view path) const
{
    return m_scene ? m_scene->find(path) : nullptr;
}

// --- activation

void Runtime::hierarchy_changed(Node& node, bool shown)
{
    if (!m_scene)
        return;
    if (shown)
        activate(node);
    else
        deactivate(node);
}

void Runtime::activate(Node& node)
{
    // Entered parent first; the first runs are queued children first. A
    // label of ours takes its text in the language of the moment before the
    // node's components are shown; one a component has written over (the
    // install button's word after its bar) keeps what it was given.
    if (auto* label = node.part<LabelPart>();
        label && !label->key.empty() && m_texts && m_texts->is_text_of(label->key, label->text()))
        label->set_text(m_texts->text(label->key, display_language_now()));
    auto* scene = m_scene.get();
    const auto components = node.components();
    for (const auto& component : components) {
        // A moment may have hidden this node, and deactivate() has then already ended its
        // routines. Going on would show components under a hidden node.
        if (!node.shown_in_hierarchy() || m_scene.get() != scene)
            return;
        auto* slot = scene->slot(*component);
        if (!slot->created) {
            // Set before the call, so a create moment that hides and shows its own node is not
            // created twice. A create that fails still counts: the component goes on to be shown
            // and later destroyed.
            slot->created = true;
            contain_moment(*slot, "create", [&] { ComponentDriver::create(*component); });
        }
        if (node.shown_in_hierarchy())
            contain_moment(*slot, "show", [&] { ComponentDriver::show(*component); });
    }
    for (const auto& child : node.children()) {
        if (!node.shown_in_hierarchy() || m_scene.get() != scene)
            return;
        if (child->shown_self())
            activate(*child);
    }
    // Queued after the children have been entered, which puts them first: for a parent P with a
    // child C, P is shown, then C, but the queue reads C, P. An id may be queued twice if its node
    // is hidden and shown again before a frame; first_run_done makes the second entry do nothing.
    for (const auto& component : components) {
        auto* slot = scene->slot(*component);
        if (slot->created && !slot->first_run_done)
            m_first_run_pending.push_back(slot->id);
    }
}

// Hiding calls no component moment; it only cancels routines. The slots keep created and
// first_run_done, so showing the node again brings just the show moment for components that have
// had both.
void Runtime::deactivate(Node& node)
{
    auto stop = [this](Node& n) {
        for (const auto& component : n.components())
            if (auto* slot = m_scene->slot(*component))
                m_scheduler.cancel_owner(slot->id);
    };
    Scene::walk_from(node, stop);
}

void Runtime::run_first_runs()
{
    // Taken as a batch: a first run that shows another node queues that node's components for the
    // next frame, not this one. Ids are held rather than slot pointers, so entries of a scene that
    // ended meanwhile are simply not found.
    auto pending = std::move(m_first_run_pending);
    m_first_run_pending.clear();
    for (auto id : pending) {
        if (!m_scene)
            return;
        auto* slot = m_scene->slot(id);
        // A hidden component is dropped from the queue, not kept waiting; activate() queues it
        // again when its node is shown.
        if (!slot || !slot->created || slot->first_run_done || !slot->node->shown_in_hierarchy())
            continue;
        // Set before the call, so a first run that fails is not tried again and frame moments
        // follow all the same.
        slot->first_run_done = true;
        auto component = slot->component;
        contain_moment(*slot, "first run", [&] { ComponentDriver::first_run(*component); });
    }
}

// --- frames

void Runtime::frame()
{
    m_clock.advance();
    // Read once, so that sources and routines work with the same time throughout the frame.
    const auto now = m_clock.now_us();

    // A press lasts exactly one frame. Several presses before a frame merge into one, and a press
    // made during a frame is seen in the next.
    m_back_now = std::exchange(m_back_next, false);
    m_pointer_now = std::exchange(m_pointer_next, false);
    m_back_asked = false;

    // Each source is contained on its own, so one that fails does not hold back the others.
    for (auto* source : m_sources)
        contain("delivery", "the frame loop", [&] { source->deliver(now); });

    run_first_runs();
    if (m_scene) {
        auto* scene = m_scene.get();
        for (std::size_t i = 0; i < scene->m_slots.size(); ++i) {
            auto& slot = scene->m_slots[i];
            // Components activated during this loop still lack their first run, so their frame
            // moments start next frame at the earliest.
            if (!slot.first_run_done || !slot.node->shown_in_hierarchy())
                continue;
            auto component = slot.component;
            contain_moment(slot, "frame", [&] { ComponentDriver::frame(*component); });
            if (m_scene.get() != scene)
                break;
        }
    }

    m_scheduler.resume_ready(now);

    if (m_requested_scene) {
        const int index = *m_requested_scene;
        // Cleared before the load: a refused load never reaches unload(), so the request would
        // otherwise be tried again every frame. A request made by the new scene's create or show
        // moments comes after this and waits for the next frame.
        m_requested_scene.reset();
        // A refusal was logged; the scene that made the request stays.
        std::ignore = load_scene(index);
    }
    // Taken after the scene load, so a question asked while the new scene is activated counts too.
    m_back_heard = m_back_asked;
    m_back_now = false;
    m_pointer_now = false;
}

FrameNeed Runtime::next_need() const
{
    // Anything already waiting makes a frame due at once; only otherwise do routine waits and
    // sources decide.
    if (m_back_next || m_pointer_next || !m_first_run_pending.empty() || m_requested_scene)
        return FrameNeed::at(m_clock.now_us());
    FrameNeed need = m_scheduler.next_need();
    for (const auto* source : m_sources)
        need |= source->next_need();
    return need;
}

void Runtime::run_for(double seconds)
{
    // The target is in whole microseconds, and the last frame may pass it: with steps of 20,000,
    // 0.05 seconds (50,000) takes three frames and ends at 60,000. Zero or a negative time runs
    // none.
    const auto target = m_clock.now_us() + std::llround(seconds * 1'000'000.0);
    while (m_clock.now_us() < target)
        frame();
}

void Runtime::run_frames(int count)
{
    for (int i = 0; i < count; ++i)
        frame();
}

// --- input

platform::Status Runtime::click(std::string_view path)
{
    auto node = find_node(path);
    if (!node)
        return platform::error("no node at " + std::string(path));
    if (!node->shown_in_hierarchy())
        return platform::error(std::string(path) + " is not shown");
    auto* button = node->part<ButtonPart>();
    if (!button)
        return platform::error(std::string(path) + " is not a button");
    // The calls are copied: a call may end the scene the button lives in.
    const auto calls = button->calls;
    for (const auto& call : calls) {
        // Locked for each call in turn, since an earlier call may have ended the scene. Targets
        // that went with it are logged and skipped, and the click still succeeds.
        auto target = call.target.lock();
        if (!target || !call.info) {
            platform::log_error("button " + std::string(path) + ": the target of " + call.text() + " is gone");
            continue;
        }
        platform::OperationCall arg;
        arg.node = std::static_pointer_cast<platform::UiNode>(call.node_arg.lock());
        arg.node_path = call.node_arg_path;
        arg.integer = call.int_arg;
        contain(call.component_type + "." + call.operation, call.node_path, [&] { call.info->call(*target, arg); });
    }
    return {};
}

platform::Status Runtime::drag(std::string_view path, float dx, float dy)
{
    auto node = find_node(path);
    if (!node)
        return platform::error("no node at " + std::string(path));
    if (!node->shown_in_hierarchy())
        return platform::error(std::string(path) + " is not shown");
    // Climbs from the node towards the root and stops at the first node with a taker; every
    // created, accepting component on that node gets the drag.
    for (Node* n = node.get(); n; n = n->parent()) {
        bool taken = false;
        for (auto& slot : m_scene->m_slots) {
            if (slot.node != n || !slot.created || !ComponentDriver::accepts_drag(*slot.component))
                continue;
            // Set before the call, so a component that fails still uses up the drag and no
            // ancestor gets it. If drag_begin throws, the drag itself is skipped.
            taken = true;
            auto component = slot.component;
            contain_moment(slot, "drag", [&] {
                ComponentDriver::drag_begin(*component);
                ComponentDriver::drag(*component, dx, dy);
            });
        }
        if (taken)
            return {};
    }
    return platform::error("nothing at " + std::string(path) + " takes a drag");
}

void Runtime::set_paused(bool paused)
{
    // The flag and clock change even without a scene, and before the moments, which therefore see
    // the new state.
    m_paused = paused;
    m_clock.set_standing(paused);
    if (!m_scene)
        return;
    // Hidden components are told too, as long as they were created. Repeating the same value tells
    // them again, and a scene loaded during a pause is not told of it.
    for (auto& slot : m_scene->m_slots) {
        if (!slot.created)
            continue;
        auto component = slot.component;
        contain_moment(slot, "pause", [&] { ComponentDriver::pause(*component, paused); });
    }
}

// --- routines

void Runtime::start_routine(platform::Component& owner, platform::StepRoutine routine)
{
    auto* slot = m_scene ? m_scene->slot(owner) : nullptr;
    if (!slot) {
        platform::log_error("cannot start a routine on " + owner.type_name() + ": it is not in the running scene");
        return;
    }
    // Hiding cancels routines at the moment it happens, so one started afterwards would escape
    // that and run under a hidden node.
    if (!slot->node->shown_in_hierarchy()) {
        platform::log_error("cannot start a routine on " + slot->type->name + " at " + slot->node->path() +
                            ": its node is hidden");
        return;
    }
    m_scheduler.start(slot->id, std::move(routine), m_clock.now_us());
}

} // namespace host
