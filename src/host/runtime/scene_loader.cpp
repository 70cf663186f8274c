#include "host/runtime/scene_loader.h"

#include "host/common/html_color.h"
#include "host/runtime/component_driver.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {
namespace {

using nlohmann::json;

// Inside the loader a problem is thrown to the one catch in load(), which
// turns it into the refusal: it is found many calls deep in the builder's
// recursion, or in the parse callback, which has no other way to stop the
// parse.
struct SceneError : std::runtime_error {
    SceneError(std::string where_, const std::string& problem) : std::runtime_error(problem), where(std::move(where_))
    {
    }
    std::string where;
};

std::string escape_token(std::string_view token)
{
    std::string out;
    for (char c : token) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// A place in the file: the JSON pointer token that leads to it from its
// parent place. The pointer's text is only made when something is wrong
// there, since making it at every node would cost a deep tree its depth at
// every level.
struct Place {
    const Place* parent = nullptr; // none for the file's top
    std::string token;             // escaped

    std::string pointer() const
    {
        std::vector<const Place*> chain;
        for (const Place* p = this; p->parent; p = p->parent)
            chain.push_back(p);
        std::string out;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            out += "/" + (*it)->token;
        return out;
    }
    std::string pointer(std::string_view key) const { return pointer() + "/" + escape_token(key); }
};

SceneError error_at(const Place& where, const std::string& problem) { return SceneError(where.pointer(), problem); }

void require_keys(const json& object, const Place& where, std::initializer_list<std::string_view> allowed)
{
    if (!object.is_object())
        throw error_at(where, "expected an object");
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (auto a : allowed)
            known = known || a == key;
        if (!known)
            throw SceneError(where.pointer(key), "unknown key \"" + key + "\"");
    }
}

const std::string& text_of(const json& value, const Place& where)
{
    if (!value.is_string())
        throw error_at(where, "expected a text");
    return value.get_ref<const std::string&>();
}

float number_of(const json& value, const Place& where)
{
    if (!value.is_number())
        throw error_at(where, "expected a number");
    return value.get<float>();
}

platform::Color color_of(const json& value, const Place& where)
{
    const auto& text = text_of(value, where);
    auto color = parse_html_color(text);
    if (!color)
        throw error_at(where, "\"" + text + "\" is not a colour");
    return *color;
}

// Watches the parse, so that a file nested deeper than a scene may be is
// refused on the way in: before the builder recurses into it, and before
// memory goes on a value nobody will use. It knows just enough of the
// layout to tell nodes from their parts.
class NestingGuard {
public:
    explicit NestingGuard(std::size_t max_depth) : m_max_depth(max_depth) {}

    bool operator()(int /*depth*/, json::parse_event_t event, json& parsed)
    {
        using Event = json::parse_event_t;
        switch (event) {
        case Event::object_start: open(Shape::object); break;
        case Event::array_start: open(Shape::array); break;
        case Event::key: m_levels.back().key = parsed.get_ref<const std::string&>(); break;
        case Event::object_end:
        case Event::array_end:
            m_levels.pop_back();
            element_done();
            break;
        case Event::value: element_done(); break;
        }
        return true; // keep everything
    }

private:
    // The deepest a part goes below its node is a reference inside a list
    // field of a component (components/0/fields/NAME/0/{...}); this leaves room.
    static constexpr std::size_t max_part_depth = 8;

    enum class Shape { object, array };
    enum class Kind { node, children, part };
    struct Level {
        Shape shape;
        Kind kind;
        std::size_t nodes;      // nodes from the top down to here
        std::size_t part_depth; // containers since the last node
        std::size_t index;      // of an array: the element being read
        std::string key;        // of an object: the member being read
    };

    void open(Shape shape)
    {
        Kind kind = Kind::part;
        std::size_t nodes = 0;
        std::size_t part_depth = 1;
        if (!m_levels.empty()) {
            const auto& up = m_levels.back();
            nodes = up.nodes;
            part_depth = up.part_depth + 1;
            if (up.kind == Kind::node && shape == Shape::array && up.key == "children")
                kind = Kind::children;
            else if (up.kind == Kind::children && shape == Shape::object)
                kind = Kind::node;
        } else if (shape == Shape::object) {
            kind = Kind::node;
        }
        if (kind != Kind::part)
            part_depth = 0;
        if (kind == Kind::node)
            ++nodes;
        if (kind == Kind::node && nodes > m_max_depth)
            throw SceneError(pointer(), "nodes nest at most " + std::to_string(m_max_depth) + " deep");
        if (part_depth > max_part_depth)
            throw SceneError(pointer(), "nested more than " + std::to_string(max_part_depth) + " deep inside a node");
        m_levels.push_back({shape, kind, nodes, part_depth, 0, {}});
    }

    void element_done()
    {
        if (!m_levels.empty() && m_levels.back().shape == Shape::array)
            ++m_levels.back().index;
    }

    // Where the container being opened is.
    std::string pointer() const
    {
        std::string out;
        for (const auto& level : m_levels)
            out += "/" + (level.shape == Shape::array ? std::to_string(level.index) : escape_token(level.key));
        return out;
    }

    std::size_t m_max_depth;
    std::vector<Level> m_levels;
};

// A reference as the file writes it: "path" or {"path": ..., "type": ...}.
struct RefText {
    std::string path;
    std::string type;
    const Place* where;
};

struct PendingField {
    std::size_t slot;
    const platform::FieldInfo* field;
    std::vector<RefText> refs;
    const Place* where;
};

struct PendingCall {
    Node* node;
    std::size_t index;
    const Place* where;
};

} // namespace

class SceneLoader::Builder {
public:
    Builder(const platform::TypeRegistry& registry, Scene& scene, platform::ComponentHost* host)
        : m_registry(registry), m_scene(scene), m_host(host)
    {
    }

    const Place& top() { return m_places.emplace_back(); }

    std::shared_ptr<Node> node(const json& j, Node* parent, const Place& where)
    {
        require_keys(j, where,
                     {"name", "shown", "clip", "rect", "image", "label", "button", "raw_image", "quad", "components",
                      "children"});
        if (!j.contains("name"))
            throw error_at(where, "a node needs a \"name\"");
        const auto& name_at = at(where, "name");
        const auto& name = text_of(j["name"], name_at);
        if (name.empty() || name.find('/') != std::string::npos)
            throw error_at(name_at, "a node name is not empty and holds no \"/\"");
        auto n = std::make_shared<Node>(name, parent, &m_scene);
        if (j.contains("shown")) {
            if (!j["shown"].is_boolean())
                throw SceneError(where.pointer("shown"), "expected true or false");
            n->m_shown = j["shown"].get<bool>();
        }
        n->refresh_shown_in_hierarchy();
        if (j.contains("clip")) {
            if (!j["clip"].is_boolean())
                throw SceneError(where.pointer("clip"), "expected true or false");
            n->m_clips = j["clip"].get<bool>();
        }
        if (j.contains("rect"))
            n->rect = rect(j["rect"], at(where, "rect"));
        if (j.contains("image"))
            image(*n, j["image"], at(where, "image"));
        if (j.contains("label"))
            label(*n, j["label"], at(where, "label"));
        if (j.contains("raw_image")) {
            const auto& w = at(where, "raw_image");
            require_keys(j["raw_image"], w, {"picture"});
            n->m_raw_image.emplace(*n);
            if (j["raw_image"].contains("picture"))
                n->m_raw_image->picture = text_of(j["raw_image"]["picture"], at(w, "picture"));
        }
        if (j.contains("quad")) {
            const auto& w = at(where, "quad");
            require_keys(j["quad"], w, {"color"});
            n->m_quad.emplace(*n);
            if (j["quad"].contains("color"))
                n->m_quad->m_color = color_of(j["quad"]["color"], at(w, "color"));
        }
        if (j.contains("button"))
            button(*n, j["button"], at(where, "button"));
        if (j.contains("components"))
            components(n, j["components"], at(where, "components"));
        if (j.contains("children")) {
            const auto& w = at(where, "children");
            if (!j["children"].is_array())
                throw error_at(w, "expected a list of nodes");
            std::set<std::string> names;
            for (std::size_t i = 0; i < j["children"].size(); ++i) {
                const auto& cw = at(w, i);
                auto child = node(j["children"][i], n.get(), cw);
                if (!names.insert(child->name()).second)
                    throw SceneError(cw.pointer("name"), "a sibling is already called \"" + child->name() + "\"");
                n->m_children.push_back(std::move(child));
            }
        }
        return n;
    }

    // References and calls, once the whole tree is there.
    void resolve()
    {
        for (auto& p : m_fields) {
            auto& slot = m_scene.m_slots[p.slot];
            std::vector<platform::SceneTarget> targets;
            for (const auto& r : p.refs)
                targets.push_back({find(r.path, *r.where), r.path, r.type});
            if (auto bound = p.field->bind(*slot.component, targets); !bound)
                throw error_at(*p.where, bound.error());
        }
        for (auto& c : m_calls) {
            auto& call = c.node->m_button->calls[c.index];
            auto target_node = find(call.node_path, at(*c.where, "path"));
            const auto* type = m_registry.find(call.component_type);
            std::shared_ptr<platform::Component> target;
            for (const auto& comp : target_node->m_components)
                if (comp->type_name() == call.component_type)
                    target = comp;
            if (!target)
                throw SceneError(c.where->pointer("type"),
                                 "node " + call.node_path + " has no component " + call.component_type);
            call.target = target;
            call.info = type->operation(call.operation);
            if (call.arg_kind == platform::OperationArg::node)
                call.node_arg = find(call.node_arg_path, at(*c.where, "node"));
        }
    }

private:
    // Places live as long as the builder: references and calls keep theirs
    // until they are resolved.
    const Place& at(const Place& base, std::string_view key)
    {
        return m_places.emplace_back(Place{&base, escape_token(key)});
    }
    const Place& at(const Place& base, std::size_t i) { return m_places.emplace_back(Place{&base, std::to_string(i)}); }

    std::shared_ptr<Node> find(const std::string& path, const Place& where) const
    {
        auto n = m_scene.find(path);
        if (!n)
            throw error_at(where, "no node at \"" + path + "\"");
        return n;
    }

    RefText ref_of(const json& value, const Place& where)
    {
        if (value.is_string())
            return {value.get<std::string>(), {}, &where};
        if (value.is_object()) {
            require_keys(value, where, {"path", "type"});
            if (!value.contains("path"))
                throw error_at(where, "a reference needs a \"path\"");
            RefText r{text_of(value["path"], at(where, "path")), {}, &where};
            if (value.contains("type"))
                r.type = text_of(value["type"], at(where, "type"));
            return r;
        }
        throw error_at(where, "expected a node path or {\"path\", \"type\"}");
    }

    Rect rect(const json& j, const Place& where)
    {
        if (!j.is_array() || j.size() != 4)
            throw error_at(where, "expected [x, y, width, height]");
        Rect r;
        r.x = number_of(j[0], at(where, 0));
        r.y = number_of(j[1], at(where, 1));
        r.w = number_of(j[2], at(where, 2));
        r.h = number_of(j[3], at(where, 3));
        if (r.w < 0 || r.h < 0)
            throw error_at(where, "width and height are not negative");
        return r;
    }

    void image(Node& n, const json& j, const Place& where)
    {
        require_keys(j, where, {"picture", "color", "fill", "fill_direction"});
        n.m_image.emplace(n);
        auto& part = *n.m_image;
        if (j.contains("picture"))
            part.picture = text_of(j["picture"], at(where, "picture"));
        if (j.contains("color"))
            part.m_color = color_of(j["color"], at(where, "color"));
        if (j.contains("fill")) {
            const auto& w = at(where, "fill");
            part.m_fill = number_of(j["fill"], w);
            if (part.m_fill < 0 || part.m_fill > 1)
                throw error_at(w, "a fill amount is from 0 to 1");
        }
        if (j.contains("fill_direction")) {
            const auto& w = at(where, "fill_direction");
            const auto& d = text_of(j["fill_direction"], w);
            if (d == "none")
                part.fill_direction = FillDirection::none;
            else if (d == "horizontal")
                part.fill_direction = FillDirection::horizontal;
            else if (d == "vertical")
                part.fill_direction = FillDirection::vertical;
            else
                throw error_at(w, "expected none, horizontal or vertical");
        }
    }

    void label(Node& n, const json& j, const Place& where)
    {
        require_keys(j, where, {"text", "size", "color", "align"});
        n.m_label.emplace(n);
        auto& part = *n.m_label;
        if (j.contains("text"))
            part.m_text = text_of(j["text"], at(where, "text"));
        if (j.contains("size")) {
            const auto& w = at(where, "size");
            part.size = number_of(j["size"], w);
            if (!(part.size > 0))
                throw error_at(w, "a text size is above 0");
        }
        if (j.contains("color"))
            part.m_color = color_of(j["color"], at(where, "color"));
        if (j.contains("align")) {
            const auto& w = at(where, "align");
            const auto& a = text_of(j["align"], w);
            if (a == "left")
                part.align = Align::left;
            else if (a == "center")
                part.align = Align::center;
            else if (a == "right")
                part.align = Align::right;
            else
                throw error_at(w, "expected left, center or right");
        }
    }

    void button(Node& n, const json& j, const Place& where)
    {
        require_keys(j, where, {"calls"});
        n.m_button.emplace(n);
        if (!j.contains("calls"))
            return;
        const auto& w = at(where, "calls");
        if (!j["calls"].is_array())
            throw error_at(w, "expected a list of calls");
        for (std::size_t i = 0; i < j["calls"].size(); ++i) {
            const auto& cw = at(w, i);
            const auto& c = j["calls"][i];
            require_keys(c, cw, {"path", "type", "op", "node", "int"});
            for (auto key : {"path", "type", "op"})
                if (!c.contains(key))
                    throw error_at(cw, std::string("a call needs \"") + key + "\"");
            ButtonCall call;
            call.node_path = text_of(c["path"], at(cw, "path"));
            const auto& type_at = at(cw, "type");
            call.component_type = text_of(c["type"], type_at);
            const auto& op_at = at(cw, "op");
            call.operation = text_of(c["op"], op_at);
            const auto* type = m_registry.find(call.component_type);
            if (!type)
                throw error_at(type_at, "unknown component type \"" + call.component_type + "\"");
            const auto* op = type->operation(call.operation);
            if (!op)
                throw error_at(op_at, call.component_type + " has no operation \"" + call.operation + "\"");
            call.arg_kind = op->arg;
            switch (op->arg) {
            case platform::OperationArg::none:
                if (c.contains("node") || c.contains("int"))
                    throw error_at(cw, call.operation + " takes no argument");
                break;
            case platform::OperationArg::node:
                if (!c.contains("node") || c.contains("int"))
                    throw error_at(cw, call.operation + " takes a node: give \"node\"");
                call.node_arg_path = text_of(c["node"], at(cw, "node"));
                break;
            case platform::OperationArg::integer:
                if (!c.contains("int") || c.contains("node"))
                    throw error_at(cw, call.operation + " takes a whole number: give \"int\"");
                if (!c["int"].is_number_integer())
                    throw SceneError(cw.pointer("int"), "expected a whole number");
                call.int_arg = c["int"].get<int>();
                break;
            }
            n.m_button->calls.push_back(std::move(call));
            m_calls.push_back({&n, n.m_button->calls.size() - 1, &cw});
        }
    }

    void components(const std::shared_ptr<Node>& n, const json& j, const Place& where)
    {
        if (!j.is_array())
            throw error_at(where, "expected a list of components");
        for (std::size_t i = 0; i < j.size(); ++i) {
            const auto& cw = at(where, i);
            const auto& c = j[i];
            require_keys(c, cw, {"type", "fields"});
            if (!c.contains("type"))
                throw error_at(cw, "a component needs a \"type\"");
            const auto& type_at = at(cw, "type");
            const auto& type_name = text_of(c["type"], type_at);
            const auto* type = m_registry.find(type_name);
            if (!type)
                throw error_at(type_at, "unknown component type \"" + type_name + "\"");
            auto component = type->make();
            platform::ComponentDriver::attach(*component, m_host, n, type->name);
            for (const auto& f : type->fields)
                if (f.label)
                    f.label(*component, type->name);
            ComponentSlot slot;
            slot.component = component;
            slot.type = type;
            slot.node = n.get();
            m_scene.m_slots.push_back(slot);
            const auto slot_index = m_scene.m_slots.size() - 1;
            if (c.contains("fields"))
                fields(slot_index, *type, c["fields"], at(cw, "fields"));
            n->m_components.push_back(component);
        }
    }

    void fields(std::size_t slot_index, const platform::TypeInfo& type, const json& j, const Place& where)
    {
        if (!j.is_object())
            throw error_at(where, "expected an object of fields");
        auto& component = *m_scene.m_slots[slot_index].component;
        for (const auto& [name, value] : j.items()) {
            const auto& fw = at(where, name);
            const auto* field = type.field(name);
            if (!field)
                throw error_at(fw, type.name + " has no field \"" + name + "\"");
            using platform::FieldKind;
            switch (field->kind) {
            case FieldKind::reference: m_fields.push_back({slot_index, field, {ref_of(value, fw)}, &fw}); break;
            case FieldKind::reference_list: {
                if (!value.is_array())
                    throw error_at(fw, "expected a list of node paths");
                PendingField p{slot_index, field, {}, &fw};
                for (std::size_t i = 0; i < value.size(); ++i)
                    p.refs.push_back(ref_of(value[i], at(fw, i)));
                m_fields.push_back(std::move(p));
                break;
            }
            default: {
                platform::FieldValue v;
                if (value.is_boolean())
                    v = value.get<bool>();
                else if (value.is_number_integer())
                    v = value.get<std::int64_t>();
                else if (value.is_number())
                    v = value.get<double>();
                else if (value.is_string())
                    v = value.get<std::string>();
                else
                    throw error_at(fw, "expected a plain value");
                if (auto set = field->set(component, v); !set)
                    throw error_at(fw, set.error());
            }
            }
        }
    }

    const platform::TypeRegistry& m_registry;
    Scene& m_scene;
    platform::ComponentHost* m_host;
    std::deque<Place> m_places; // a deque keeps them where they are as it grows
    std::vector<PendingField> m_fields;
    std::vector<PendingCall> m_calls;
};

platform::Result<std::unique_ptr<Scene>> SceneLoader::load(std::string_view json_text, const std::string& file_label,
                                                           int index, platform::ComponentHost* host) const
{
    auto scene = std::make_unique<Scene>(file_label, index);
    try {
        json j;
        try {
            j = json::parse(json_text, NestingGuard(m_max_depth));
        } catch (const json::parse_error& e) {
            throw SceneError("", std::string("not valid JSON: ") + e.what());
        }
        Builder builder(m_registry, *scene, host);
        scene->m_root = builder.node(j, nullptr, builder.top());
        builder.resolve();
        for (std::size_t i = 0; i < scene->m_slots.size(); ++i)
            scene->m_slot_of[scene->m_slots[i].component.get()] = i;
    } catch (const SceneError& e) {
        return platform::error(file_label + ": at " + (e.where.empty() ? std::string("/") : e.where) + ": " + e.what());
    } catch (const std::exception& e) {
        return platform::error(file_label + ": " + e.what());
    }
    return scene;
}

} // namespace host
