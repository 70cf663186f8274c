/*
 * Resolves node paths and component slots to pointers, null when nothing matches, and hands out
 * process-wide scene revisions.
 */
#include "host/runtime/scene.h"

#include <atomic>

namespace host {

std::uint64_t Scene::next_revision()
{
    // Only that no two are alike matters, wherever a scene is built.
    static std::atomic<std::uint64_t> last{0};
    // fetch_add returns the old value, so the first revision is 1.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::shared_ptr<Node> Scene::find(std::string_view path) const
{
    if (!m_root)
        return nullptr;
    auto slash = path.find('/');
    if (path.substr(0, slash) != m_root->name())
        return nullptr;
    auto node = m_root;
    while (slash != std::string_view::npos && node) {
        // "main/s2/cards" shrinks to "s2/cards", then to "cards", where no slash is left and the
        // loop ends.
        path = path.substr(slash + 1);
        slash = path.find('/');
        node = node->child(path.substr(0, slash));
    }
    return node;
}

ComponentSlot* Scene::slot(const platform::Component& component)
{
    auto it = m_slot_of.find(&component);
    // The pointer goes into the vector, so it holds only until m_slots grows.
    return it == m_slot_of.end() ? nullptr : &m_slots[it->second];
}

ComponentSlot* Scene::slot(std::uint64_t id)
{
    auto it = m_slot_by_id.find(id);
    return it == m_slot_by_id.end() ? nullptr : &m_slots[it->second];
}

} // namespace host
