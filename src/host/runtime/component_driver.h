// The runtime's hands on a component: attaching it and calling its moments.
#pragma once

#include "platform/component.h"

namespace platform {

// Gives the runtime static access to a component: attach and detach set its links, and the other
// calls forward straight to the matching hook. Nothing is caught here, so an error from a hook
// reaches the caller.
struct ComponentDriver {
    static void attach(Component& c, ComponentHost* host, std::weak_ptr<UiNode> node, std::string type_name)
    {
        c.m_host = host;
        c.m_node = std::move(node);
        c.m_type_name = std::move(type_name);
    }
    // Clears only the host; the node link and type name stay readable.
    static void detach(Component& c) { c.m_host = nullptr; }
    static void create(Component& c) { c.on_create(); }
    static void first_run(Component& c) { c.on_first_run(); }
    static void show(Component& c) { c.on_show(); }
    static void frame(Component& c) { c.on_frame(); }
    static void destroy(Component& c) { c.on_destroy(); }
    static void pause(Component& c, bool paused) { c.on_pause(paused); }
    static bool accepts_drag(const Component& c) { return c.accepts_drag(); }
    static void drag_begin(Component& c) { c.on_drag_begin(); }
    static void drag(Component& c, float dx, float dy) { c.on_drag(dx, dy); }
};

} // namespace platform
