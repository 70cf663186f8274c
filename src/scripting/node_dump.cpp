/*
 * Builds one JSON object per node from the node's own state, the parts it carries and the scene's
 * component slots that point at it. Keys that depend on a part, a button or a component are left
 * out when the node has none, so a reader must treat them as optional. The scene-wide form walks
 * the tree and describes each node it visits.
 */
#include "scripting/node_dump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace scripting {

std::string color_text(platform::Color color)
{
    // Clamping before scaling keeps a channel within two hex digits: 1.7 becomes FF, and 0.5 gives
    // 127.5, which rounds to 128, or 80.
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    char out[10];
    std::snprintf(out, sizeof out, "#%02X%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b), byte(color.a));
    return out;
}

nlohmann::json describe_node(host::Scene& scene, host::Node& node)
{
    nlohmann::json out{{"kind", "node"}, {"path", node.path()}, {"shown", node.shown_in_hierarchy()}};
    if (const auto* label = node.part<host::LabelPart>())
        out["text"] = label->text();
    // The colour a viewer sees first: the image's, else the text's, else the quad's.
    if (const auto* image = node.part<host::ImagePart>()) {
        out["fill"] = image->fill();
        out["color"] = color_text(image->color());
    } else if (const auto* label = node.part<host::LabelPart>()) {
        out["color"] = color_text(label->color());
    } else if (const auto* quad = node.part<host::QuadPart>()) {
        out["color"] = color_text(quad->material_color());
    }
    if (const auto* button = node.part<host::ButtonPart>()) {
        auto calls = nlohmann::json::array();
        for (const auto& call : button->calls)
            calls.push_back(call.text());
        out["calls"] = std::move(calls);
    }
    auto components = nlohmann::json::array();
    for (const auto& slot : scene.slots()) {
        // Each call scans the slots of the whole scene, so a full dump costs nodes times slots.
        if (slot.node != &node || !slot.type)
            continue;
        nlohmann::json fields = nlohmann::json::object();
        for (const auto& field : slot.type->fields) {
            if (!field.paths)
                continue;
            auto paths = field.paths(*slot.component);
            // A list stays an array even when empty. A single reference becomes its first path
            // alone, and is left out when it has none.
            if (field.kind == platform::FieldKind::reference_list)
                fields[field.name] = paths;
            else if (!paths.empty())
                fields[field.name] = paths.front();
        }
        components.push_back({{"type", slot.type->name}, {"fields", std::move(fields)}});
    }
    if (!components.empty())
        out["components"] = std::move(components);
    return out;
}

std::vector<nlohmann::json> describe_scene(host::Scene& scene)
{
    std::vector<nlohmann::json> out;
    scene.walk([&](host::Node& node) { out.push_back(describe_node(scene, node)); });
    return out;
}

} // namespace scripting
