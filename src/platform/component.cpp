/*
 * Reaches a component's node and starts its routines, throwing std::logic_error while either link
 * is unset.
 */
#include "platform/component.h"

#include "platform/log.h"

#include <stdexcept>

namespace platform {

UiNode& Component::node() const
{
    auto node = m_node.lock();
    if (!node)
        throw std::logic_error("component " + m_type_name + " is not on a node");
    // The lock ends on return, so another owner must keep the node alive.
    return *node;
}

void Component::start(StepRoutine routine)
{
    if (!m_host)
        throw std::logic_error("component " + m_type_name + " is not attached to a runtime");
    m_host->start_routine(*this, std::move(routine));
}

} // namespace platform
