#include "host/runtime/node.h"

#include "host/runtime/runtime.h"
#include "host/runtime/scene.h"

namespace host {

platform::UiNode& LabelPart::node() { return m_node; }
platform::UiNode& ImagePart::node() { return m_node; }
platform::UiNode& RawImagePart::node() { return m_node; }
platform::UiNode& ButtonPart::node() { return m_node; }
platform::UiNode& QuadPart::node() { return m_node; }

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
    if (!m_parent)
        return m_name;
    return m_parent->path() + "/" + m_name;
}

bool Node::shown_in_hierarchy() const
{
    for (const Node* n = this; n; n = n->m_parent)
        if (!n->m_shown)
            return false;
    return true;
}

void Node::set_shown(bool shown)
{
    if (m_shown == shown)
        return;
    const bool parent_shown = !m_parent || m_parent->shown_in_hierarchy();
    m_shown = shown;
    // Only a node under shown ancestors changes what is shown in the hierarchy.
    if (parent_shown && m_scene && m_scene->m_runtime)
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
