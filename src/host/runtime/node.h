// A node of the scene tree and the parts it can carry. The tree tells the
// scene when a subtree's shown-in-hierarchy state changes, so that
// components are activated and routines ended at once, inside the call.
// Each node keeps whether it is shown in the hierarchy, so that the frame
// loop asks it of every component without walking to the root.
#pragma once

#include "platform/component.h"
#include "platform/registry.h"
#include "platform/ui.h"

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace host {

class Node;
class Scene;

// Position and size in the 1080 x 1920 portrait canvas, relative to the
// parent's top-left corner, y downward.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

enum class Align { left, center, right };
enum class FillDirection { none, horizontal, vertical };

class LabelPart final : public platform::UiLabel {
public:
    explicit LabelPart(Node& node) : m_node(node) {}
    platform::UiNode& node() override;
    const std::string& text() const override { return m_text; }
    void set_text(std::string text) override;
    platform::Color color() const override { return m_color; }
    void set_color(platform::Color color) override;

    float size = 48;
    Align align = Align::center;
    // The app's own text this label shows, by its key in the text table;
    // empty for a label whose text the scene or a component writes.
    std::string key;

private:
    friend class SceneLoader;
    Node& m_node;
    std::string m_text;
    platform::Color m_color{0, 0, 0, 1};
};

class ImagePart final : public platform::UiImage {
public:
    explicit ImagePart(Node& node) : m_node(node) {}
    platform::UiNode& node() override;
    platform::Color color() const override { return m_color; }
    void set_color(platform::Color color) override;
    float fill() const override { return m_fill; }
    void set_fill(float amount) override;

    std::string picture; // asset name; empty for a flat colour
    FillDirection fill_direction = FillDirection::none;

private:
    friend class SceneLoader;
    Node& m_node;
    platform::Color m_color{1, 1, 1, 1};
    float m_fill = 1;
};

class RawImagePart final : public platform::UiRawImage {
public:
    explicit RawImagePart(Node& node) : m_node(node) {}
    platform::UiNode& node() override;
    std::string picture;

private:
    Node& m_node;
};

// One call a button makes when clicked: a component operation on a node.
struct ButtonCall {
    std::string node_path;
    std::string component_type;
    std::string operation;
    platform::OperationArg arg_kind = platform::OperationArg::none;
    std::string node_arg_path;
    int int_arg = 0;
    // Resolved when the scene loads; weak, since the scene owns its objects.
    std::weak_ptr<platform::Component> target;
    const platform::OperationInfo* info = nullptr;
    std::weak_ptr<platform::UiNode> node_arg;

    // "PATH:Type.Operation(ARG)", as the trace writes it.
    std::string text() const;
};

class ButtonPart final : public platform::UiButton {
public:
    explicit ButtonPart(Node& node) : m_node(node) {}
    platform::UiNode& node() override;
    std::vector<ButtonCall> calls;

private:
    Node& m_node;
};

class QuadPart final : public platform::UiQuad {
public:
    explicit QuadPart(Node& node) : m_node(node) {}
    platform::UiNode& node() override;
    platform::Color material_color() const override { return m_color; }
    void set_material_color(platform::Color color) override;

private:
    friend class SceneLoader;
    Node& m_node;
    platform::Color m_color{1, 1, 1, 1};
};

class Node final : public platform::UiNode, public std::enable_shared_from_this<Node> {
public:
    Node(std::string name, Node* parent, Scene* scene) : m_name(std::move(name)), m_parent(parent), m_scene(scene) {}

    const std::string& name() const override { return m_name; }
    std::string path() const override;

    void set_shown(bool shown) override;
    bool shown_self() const override { return m_shown; }
    bool shown_in_hierarchy() const override { return m_shown_in_hierarchy; }

    platform::Vec3 local_position() const override { return {rect.x, -rect.y, m_z}; }
    void set_local_position(platform::Vec3 position) override;

    std::shared_ptr<platform::UiLabel> label() override { return shared_part<LabelPart>(); }
    std::shared_ptr<platform::UiImage> image() override { return shared_part<ImagePart>(); }
    std::shared_ptr<platform::UiRawImage> raw_image() override { return shared_part<RawImagePart>(); }
    std::shared_ptr<platform::UiButton> button() override { return shared_part<ButtonPart>(); }
    std::shared_ptr<platform::UiQuad> quad() override { return shared_part<QuadPart>(); }
    std::vector<std::shared_ptr<platform::Component>> components() const override { return m_components; }

    // The node's part of type P (LabelPart, ImagePart, RawImagePart,
    // ButtonPart or QuadPart); null when it has none.
    template <class P>
    P* part()
    {
        auto& slot = slot_of<P>(*this);
        return slot ? &*slot : nullptr;
    }
    template <class P>
    const P* part() const
    {
        const auto& slot = slot_of<P>(*this);
        return slot ? &*slot : nullptr;
    }

    // Whether nothing of the node's subtree is drawn or hit outside its
    // rectangle, as a scroller's viewport keeps its moving content inside.
    bool clips() const { return m_clips; }

    // Tells the scene that something drawn of this node changed. The setters
    // here call it; a change under a hidden node is not seen, so not counted.
    void note_visible_change() const;

    Node* parent() const { return m_parent; }
    const std::vector<std::shared_ptr<Node>>& children() const { return m_children; }
    std::shared_ptr<Node> child(std::string_view name) const;

    Rect rect;

private:
    friend class SceneLoader;
    friend class Scene;

    // Where each kind of part is kept; a new kind of part is one more line here.
    template <class P, class Self>
    static auto& slot_of(Self& self)
    {
        if constexpr (std::is_same_v<P, LabelPart>)
            return self.m_label;
        else if constexpr (std::is_same_v<P, ImagePart>)
            return self.m_image;
        else if constexpr (std::is_same_v<P, RawImagePart>)
            return self.m_raw_image;
        else if constexpr (std::is_same_v<P, ButtonPart>)
            return self.m_button;
        else if constexpr (std::is_same_v<P, QuadPart>)
            return self.m_quad;
        else
            static_assert(sizeof(P) == 0, "not a kind of node part");
    }

    template <class P>
    std::shared_ptr<P> shared_part()
    {
        P* p = part<P>();
        if (!p)
            return nullptr;
        // Shares the node's lifetime: a reference to the part expires with the node.
        return std::shared_ptr<P>(shared_from_this(), p);
    }

    // Brings the kept flag of this node and of every node under it whose
    // flag is out of date back in line with the shown flags above them.
    void refresh_shown_in_hierarchy();

    std::string m_name;
    Node* m_parent;
    Scene* m_scene;
    bool m_shown = true;
    // m_shown here and on every ancestor.
    bool m_shown_in_hierarchy = true;
    bool m_clips = false;
    float m_z = 0;
    std::vector<std::shared_ptr<Node>> m_children;
    std::vector<std::shared_ptr<platform::Component>> m_components;
    std::optional<LabelPart> m_label;
    std::optional<ImagePart> m_image;
    std::optional<RawImagePart> m_raw_image;
    std::optional<ButtonPart> m_button;
    std::optional<QuadPart> m_quad;
};

} // namespace host
