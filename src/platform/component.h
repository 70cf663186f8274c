// Component: one behaviour of a scene object. The runtime creates it, fills
// its fields from the scene and calls its moments; buttons call its
// operations by name.
#pragma once

#include "platform/step_routine.h"
#include "platform/ui.h"

#include <memory>
#include <string>

namespace platform {

class Component;

// The runtime side of a component: where its routines run.
class ComponentHost {
public:
    virtual ~ComponentHost() = default;
    virtual void start_routine(Component& owner, StepRoutine routine) = 0;
};

class Component : public std::enable_shared_from_this<Component> {
public:
    virtual ~Component() = default;

    // The node this component sits on.
    UiNode& node() const;
    bool attached() const { return m_host != nullptr; }
    // Registered type name, with namespace ("Tarnowick::Ads::Controller").
    const std::string& type_name() const { return m_type_name; }

    // Starts a routine owned by this component: it runs at once, inside this
    // call, up to its first wait; the frame loop resumes it from then on. It
    // ends early when this component's node is hidden or destroyed.
    void start(StepRoutine routine);

protected:
    // Moments, called by the runtime only (see host/runtime/runtime.h for
    // their order within a frame).
    virtual void on_create() {}
    virtual void on_first_run() {}
    virtual void on_show() {}
    virtual void on_frame() {}
    virtual void on_destroy() {}
    virtual void on_pause(bool paused) { (void)paused; }
    // Pointer drags over this component's node; movement in screen units, y up.
    virtual bool accepts_drag() const { return false; }
    virtual void on_drag_begin() {}
    virtual void on_drag(float dx, float dy) { (void)dx, (void)dy; }

private:
    friend struct ComponentDriver; // defined by the runtime
    ComponentHost* m_host = nullptr;
    std::weak_ptr<UiNode> m_node;
    std::string m_type_name;
};

} // namespace platform
