// The user-interface objects of a scene as the app sees them. A node is a
// screen, panel, button, label or image object; the other types are parts
// that sit on a node, and showing or hiding one means showing or hiding its node.
#pragma once

#include "platform/color.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Component;
class UiLabel;
class UiImage;
class UiRawImage;
class UiButton;
class UiQuad;

class UiNode {
public:
    virtual ~UiNode() = default;

    virtual const std::string& name() const = 0;
    // Path from the scene root's name down, for example "main/s2/cards/mod1".
    virtual std::string path() const = 0;

    virtual void set_shown(bool shown) = 0;
    // The node's own flag.
    virtual bool shown_self() const = 0;
    // The node and all its ancestors are shown.
    virtual bool shown_in_hierarchy() const = 0;

    virtual Vec3 local_position() const = 0;
    virtual void set_local_position(Vec3 position) = 0;

    // The parts this node carries, or null. They share the node's lifetime.
    virtual std::shared_ptr<UiLabel> label() = 0;
    virtual std::shared_ptr<UiImage> image() = 0;
    virtual std::shared_ptr<UiRawImage> raw_image() = 0;
    virtual std::shared_ptr<UiButton> button() = 0;
    virtual std::shared_ptr<UiQuad> quad() = 0;

    virtual std::vector<std::shared_ptr<Component>> components() const = 0;
};

class UiPart {
public:
    virtual ~UiPart() = default;
    virtual UiNode& node() = 0;
};

class UiLabel : public UiPart {
public:
    virtual const std::string& text() const = 0;
    virtual void set_text(std::string text) = 0;
    virtual Color color() const = 0;
    virtual void set_color(Color color) = 0;
};

class UiImage : public UiPart {
public:
    virtual Color color() const = 0;
    virtual void set_color(Color color) = 0;
    // 0 to 1, for progress bars.
    virtual float fill() const = 0;
    virtual void set_fill(float amount) = 0;
};

// A plain picture, moved by its node's local position.
class UiRawImage : public UiPart {};

class UiButton : public UiPart {};

// A flat scene object drawn with a material whose colour can be set.
class UiQuad : public UiPart {
public:
    virtual Color material_color() const = 0;
    virtual void set_material_color(Color color) = 0;
};

} // namespace platform
