#include "host/runtime/node.h"

#include "host/runtime/runtime.h"
#include "host/runtime/scene.h"

namespace host {

platform::UiNode& LabelPart::node() { return m_node; }
platform::UiNode& ImagePart::node() { return m_node; }
platform::UiNode& RawImagePart::node() { return m_node; }
platform::UiNode& ButtonPart::node() { return m_node; }
platform::UiNode& QuadPart::node() { return m_node; }

// Only a real change counts: a routine that writes the same text every
// frame leaves the picture as it is.
void LabelPart::set_text(std::string text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    m_node.note_visible_change();
}

void LabelPart::set_color(platform::Color color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_node.note_visible_change();
}

void ImagePart::set_color(platform::Color color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_node.note_visible_change();
}

void ImagePart::set_fill(float amount)
{
    if (amount == m_fill)
        return;
    m_fill = amount;
    m_node.note_visible_change();
}

void QuadPart::set_material_color(platform::Color color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_node.note_visible_change();
}

std::string ButtonCall::text() const
{
    std::string arg;
    switch (arg_kind) {
    case platform::OperationArg::none: break;
    case platform::OperationArg::node: arg = node_arg_path; break;
    case platform::OperationArg::integer: arg = std::to_string(int_arg); break;
    }
    return node_path + ":" + component_type + "." + operation + "(" + arg + ")";
}

std::string Node::path() const
{
    // Built in one go: a deep tree would make one string a level otherwise.
    std::vector<const Node*> chain;
    std::size_t size = 0;
    for (const Node* n = this; n; n = n->m_parent) {
        chain.push_back(n);
        size += n->m_name.size() + 1;
    }
    std::string out;
    out.reserve(size);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty())
            out += '/';
        out += (*it)->m_name;
    }
    return out;
}

void Node::note_visible_change() const
{
    if (m_scene && m_shown_in_hierarchy)
        m_scene->note_change();
}

void Node::set_local_position(platform::Vec3 position)
{
    const bool moved = rect.x != position.x || rect.y != -position.y;
    rect.x = position.x;
    rect.y = -position.y;
    m_z = position.z;
    if (moved)
        note_visible_change();
}

void Node::refresh_shown_in_hierarchy()
{
    std::vector<Node*> pending{this};
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        const bool in = n->m_shown && (!n->m_parent || n->m_parent->m_shown_in_hierarchy);
        // A node whose flag stays has a subtree that is already right.
        if (in == n->m_shown_in_hierarchy)
            continue;
        n->m_shown_in_hierarchy = in;
        for (const auto& child : n->m_children)
            pending.push_back(child.get());
    }
}

void Node::set_shown(bool shown)
{
    if (m_shown == shown)
        return;
    const bool parent_shown = !m_parent || m_parent->m_shown_in_hierarchy;
    m_shown = shown;
    // Only a node under shown ancestors changes what is shown in the hierarchy.
    if (!parent_shown)
        return;
    // Settled before anyone is told: the moments that follow ask it.
    refresh_shown_in_hierarchy();
    if (m_scene)
        m_scene->note_change();
    if (m_scene && m_scene->m_runtime)
        m_scene->m_runtime->hierarchy_changed(*this, shown);
}

std::shared_ptr<Node> Node::child(std::string_view name) const
{
    for (const auto& c : m_children)
        if (c->m_name == name)
            return c;
    return nullptr;
}

} // namespace host
