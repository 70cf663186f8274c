// One loaded scene: its node tree and the components on it, in tree order.
#pragma once

#include "host/runtime/node.h"
#include "platform/registry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host {

// Every scene file lays its nodes out on one portrait canvas, in these units.
inline constexpr float canvas_width = 1080;
inline constexpr float canvas_height = 1920;

class Runtime;

struct ComponentSlot {
    std::shared_ptr<platform::Component> component;
    const platform::TypeInfo* type = nullptr;
    Node* node = nullptr;
    std::uint64_t id = 0;
    bool created = false;
    bool first_run_done = false;
};

class Scene {
public:
    Scene(std::string file, int index) : m_file(std::move(file)), m_index(index) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& file() const { return m_file; }
    int index() const { return m_index; }
    Node& root() const { return *m_root; }
    std::shared_ptr<Node> root_ptr() const { return m_root; }

    // "main/s2/cards/mod1": the root's name first.
    std::shared_ptr<Node> find(std::string_view path) const;

    // Moves on whenever something drawn of the tree may have changed (see
    // Node::note_visible_change). No two scenes of the process share a
    // value, so a picture drawn of one scene never passes for another's.
    std::uint64_t revision() const { return m_revision; }
    void note_change() { m_revision = next_revision(); }

    std::vector<ComponentSlot>& slots() { return m_slots; }
    ComponentSlot* slot(const platform::Component& component);
    ComponentSlot* slot(std::uint64_t id);

    // Every node in tree order, parent first.
    template <class F>
    void walk(F&& visit) const
    {
        walk_from(*m_root, visit);
    }
    template <class F>
    static void walk_from(Node& node, F& visit)
    {
        visit(node);
        for (const auto& child : node.children())
            walk_from(*child, visit);
    }

private:
    friend class SceneLoader;
    friend class Node;
    friend class Runtime;

    static std::uint64_t next_revision();

    std::string m_file;
    int m_index;
    std::uint64_t m_revision = next_revision();
    Runtime* m_runtime = nullptr;
    std::shared_ptr<Node> m_root;
    std::vector<ComponentSlot> m_slots;
    std::unordered_map<const platform::Component*, std::size_t> m_slot_of;
    std::unordered_map<std::uint64_t, std::size_t> m_slot_by_id;
};

} // namespace host
