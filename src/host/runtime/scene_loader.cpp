#include "host/runtime/scene_loader.h"

#include "host/common/html_color.h"
#include "host/runtime/component_driver.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace host {
namespace {

// The file's JSON is built, read once by the builder and dropped: its
// objects, lists and their members come from one arena for the load (a few
// large blocks handed out in order and dropped together, instead of
// thousands of small allocations each freed again), the arena of the
// thread's load in progress. Texts longer than a string holds in itself
// still use the heap. (The browser's standard library has no memory
// resources, so the arena is this file's own.)
class Arena {
public:
    explicit Arena(std::size_t first_block) : m_block_size(std::max<std::size_t>(first_block, 4096)) {}

    void* allocate(std::size_t bytes, std::size_t alignment)
    {
        void* at = m_next;
        if (!at || !std::align(alignment, bytes, at, m_left)) {
            m_left = std::max(m_block_size, bytes + alignment);
            // Not zeroed: a page of the block is touched only once it is given out.
            m_blocks.emplace_back(new std::byte[m_left]);
            m_block_size *= 2;
            at = m_blocks.back().get();
            std::align(alignment, bytes, at, m_left);
        }
        m_next = static_cast<std::byte*>(at) + bytes;
        m_left -= bytes;
        return at;
    }

private:
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::size_t m_block_size;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0; // bytes after m_next in its block
};

thread_local Arena* t_arena = nullptr;

// Without an arena (a value made outside a load), the heap.
template <class T>
struct ArenaAllocator {
    using value_type = T;

    ArenaAllocator() = default;
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (!t_arena)
            return std::allocator<T>().allocate(n);
        return static_cast<T*>(t_arena->allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (!t_arena)
            std::allocator<T>().deallocate(p, n);
    }

    template <class U>
    bool operator==(const ArenaAllocator<U>&) const noexcept
    {
        return true;
    }
};

// For as long as it lives, the JSON this thread builds comes from its arena.
// Every value built in its time must be gone before it ends.
class ArenaScope {
public:
    explicit ArenaScope(std::size_t text_bytes) : m_arena(text_bytes * 4)
    {
        m_outer = std::exchange(t_arena, &m_arena);
    }
    ~ArenaScope() { t_arena = m_outer; }
    ArenaScope(const ArenaScope&) = delete;
    ArenaScope& operator=(const ArenaScope&) = delete;

private:
    Arena m_arena;
    Arena* m_outer = nullptr;
};

using json =
    nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, double, ArenaAllocator>;

// Inside the loader a problem is thrown to the one catch in load(), which
// turns it into the refusal: it is found many calls deep in the builder's
// recursion, or in the parse's event handler, which has no other way to stop
// the parse.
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

// A place in the file: the member name or the element index that leads to
// it from its parent place. The pointer's text is only made when something
// is wrong there, since making it at every node would cost a deep tree its
// depth at every level; so is each token, since most places never need one.
// A name is one of the loader's own words or a member name of the file's
// JSON, which outlives the builder.
struct Place {
    const Place* parent = nullptr; // none for the file's top
    std::string_view name;         // unescaped; unused for an element
    std::size_t index = 0;
    bool is_element = false;

    std::string token() const { return is_element ? std::to_string(index) : escape_token(name); }

    std::string pointer() const
    {
        std::vector<const Place*> chain;
        for (const Place* p = this; p->parent; p = p->parent)
            chain.push_back(p);
        std::string out;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            out += "/" + (*it)->token();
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

// The object's member of that name, or none: one lookup where asking
// whether it is there and then for it took two or three.
const json* member(const json& object, std::string_view key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const std::string& text_of(const json& value, const Place& where)
{
    if (!value.is_string())
        throw error_at(where, "expected a text");
    return value.get_ref<const std::string&>();
}

// A whole number the file gives a call, within an int, or the line that
// names it and the range.
int whole_number(const json& value, std::string where)
{
    constexpr auto low = std::numeric_limits<int>::min();
    constexpr auto high = std::numeric_limits<int>::max();
    const bool fits = value.is_number_unsigned()
                          ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(high)
                          : value.get<std::int64_t>() >= low && value.get<std::int64_t>() <= high;
    if (!fits)
        throw SceneError(std::move(where), value.dump() + " is out of range: a whole number from " +
                                               std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int>(value.get<std::int64_t>());
}

// A number of the file within [low, high], or the line that names it and
// the range (`range` says it in words). Checked as the file wrote it, before
// it is narrowed to what the scene keeps.
double number_within(const json& value, const Place& where, double low, double high, const std::string& range)
{
    if (!value.is_number())
        throw error_at(where, "expected a number");
    const double number = value.get<double>();
    if (!(number >= low && number <= high))
        throw error_at(where, value.dump() + " is out of range: " + range);
    return number;
}

platform::Color color_of(const json& value, const Place& where)
{
    const auto& text = text_of(value, where);
    auto color = parse_html_color(text);
    if (!color)
        throw error_at(where, "\"" + text + "\" is not a colour");
    return *color;
}

// Builds the file's JSON as the parse goes, and watches it, so that a file
// nested deeper than a scene may be is refused on the way in: before the
// builder recurses into it, and before memory goes on a value nobody will
// use. It knows just enough of the layout to tell nodes from their parts.
// The building is the JSON library's own, fed event by event: linear in the
// text, where its filtering callback parser rescans an array at the end of
// each of its elements.
class GuardedParse {
public:
    using Dom = nlohmann::detail::json_sax_dom_parser<json>;

    GuardedParse(json& result, std::size_t max_depth) : m_dom(result), m_max_depth(max_depth) {}

    bool null() { return value(m_dom.null()); }
    bool boolean(bool v) { return value(m_dom.boolean(v)); }
    bool number_integer(json::number_integer_t v) { return value(m_dom.number_integer(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return value(m_dom.number_unsigned(v)); }
    bool number_float(json::number_float_t v, const json::string_t& text) { return value(m_dom.number_float(v, text)); }
    bool string(json::string_t& v) { return value(m_dom.string(v)); }
    bool binary(json::binary_t& v) { return value(m_dom.binary(v)); }
    bool start_object(std::size_t size)
    {
        open(Shape::object);
        return m_dom.start_object(size);
    }
    bool key(json::string_t& v)
    {
        m_levels.back().key = v;
        return m_dom.key(v);
    }
    bool end_object() { return close(m_dom.end_object()); }
    bool start_array(std::size_t size)
    {
        open(Shape::array);
        return m_dom.start_array(size);
    }
    bool end_array() { return close(m_dom.end_array()); }
    // The library's own exception, thrown as it is: load() words it.
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& last_token, const Exception& ex)
    {
        return m_dom.parse_error(position, last_token, ex);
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

    bool value(bool kept)
    {
        element_done();
        return kept;
    }

    bool close(bool kept)
    {
        m_levels.pop_back();
        element_done();
        return kept;
    }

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

    Dom m_dom;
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
    Builder(const platform::TypeRegistry& registry, Scene& scene, platform::ComponentHost* host, const TextTable* texts)
        : m_registry(registry), m_scene(scene), m_host(host), m_texts(texts)
    {
    }

    const Place& top() { return m_places.emplace_back(); }

    std::shared_ptr<Node> node(const json& j, Node* parent, const Place& where)
    {
        require_keys(j, where,
                     {"name", "shown", "clip", "rect", "image", "label", "button", "raw_image", "quad", "components",
                      "children"});
        const json* name_value = member(j, "name");
        if (!name_value)
            throw error_at(where, "a node needs a \"name\"");
        const auto& name_at = at(where, "name");
        const auto& name = text_of(*name_value, name_at);
        if (name.empty() || name.find('/') != std::string::npos)
            throw error_at(name_at, "a node name is not empty and holds no \"/\"");
        auto n = std::make_shared<Node>(name, parent, &m_scene);
        if (const json* shown = member(j, "shown")) {
            if (!shown->is_boolean())
                throw SceneError(where.pointer("shown"), "expected true or false");
            n->m_shown = shown->get<bool>();
        }
        n->refresh_shown_in_hierarchy();
        if (const json* clip = member(j, "clip")) {
            if (!clip->is_boolean())
                throw SceneError(where.pointer("clip"), "expected true or false");
            n->m_clips = clip->get<bool>();
        }
        if (const json* r = member(j, "rect"))
            n->rect = rect(*r, at(where, "rect"));
        if (const json* part = member(j, "image"))
            image(*n, *part, at(where, "image"));
        if (const json* part = member(j, "label"))
            label(*n, *part, at(where, "label"));
        if (const json* part = member(j, "raw_image")) {
            const auto& w = at(where, "raw_image");
            require_keys(*part, w, {"picture"});
            n->m_raw_image.emplace(*n);
            if (const json* picture = member(*part, "picture"))
                n->m_raw_image->picture = text_of(*picture, at(w, "picture"));
        }
        if (const json* part = member(j, "quad")) {
            const auto& w = at(where, "quad");
            require_keys(*part, w, {"color"});
            n->m_quad.emplace(*n);
            if (const json* color = member(*part, "color"))
                n->m_quad->m_color = color_of(*color, at(w, "color"));
        }
        if (const json* part = member(j, "button"))
            button(*n, *part, at(where, "button"));
        if (const json* list = member(j, "components"))
            components(n, *list, at(where, "components"));
        if (const json* children = member(j, "children")) {
            const auto& w = at(where, "children");
            if (!children->is_array())
                throw error_at(w, "expected a list of nodes");
            // The names live in the children, which the node keeps.
            std::set<std::string_view> names;
            n->m_children.reserve(children->size());
            for (std::size_t i = 0; i < children->size(); ++i) {
                const auto& cw = at(w, i);
                auto child = node((*children)[i], n.get(), cw);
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
    const Place& at(const Place& base, std::string_view key) { return m_places.emplace_back(Place{&base, key}); }
    const Place& at(const Place& base, std::size_t i) { return m_places.emplace_back(Place{&base, {}, i, true}); }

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
            const json* path = member(value, "path");
            if (!path)
                throw error_at(where, "a reference needs a \"path\"");
            RefText r{text_of(*path, at(where, "path")), {}, &where};
            if (const json* type = member(value, "type"))
                r.type = text_of(*type, at(where, "type"));
            return r;
        }
        throw error_at(where, "expected a node path or {\"path\", \"type\"}");
    }

    Rect rect(const json& j, const Place& where)
    {
        if (!j.is_array() || j.size() != 4)
            throw error_at(where, "expected [x, y, width, height]");
        // Far beyond any screen, and small enough that no sum of them down
        // the deepest tree, scaled to the largest window, leaves the
        // renderer's whole numbers.
        constexpr double most = 1'000'000;
        Rect r;
        r.x = static_cast<float>(
            number_within(j[0], at(where, 0), -most, most, "a position is from -1000000 to 1000000"));
        r.y = static_cast<float>(
            number_within(j[1], at(where, 1), -most, most, "a position is from -1000000 to 1000000"));
        const auto& w_at = at(where, 2);
        const auto& h_at = at(where, 3);
        const double w =
            number_within(j[2], w_at, -std::numeric_limits<double>::max(), most, "a width is at most 1000000");
        const double h =
            number_within(j[3], h_at, -std::numeric_limits<double>::max(), most, "a height is at most 1000000");
        if (w < 0 || h < 0)
            throw error_at(where, "width and height are not negative");
        r.w = static_cast<float>(w);
        r.h = static_cast<float>(h);
        return r;
    }

    void image(Node& n, const json& j, const Place& where)
    {
        require_keys(j, where, {"picture", "color", "fill", "fill_direction"});
        n.m_image.emplace(n);
        auto& part = *n.m_image;
        if (const json* picture = member(j, "picture"))
            part.picture = text_of(*picture, at(where, "picture"));
        if (const json* color = member(j, "color"))
            part.m_color = color_of(*color, at(where, "color"));
        if (const json* fill = member(j, "fill")) {
            const auto& w = at(where, "fill");
            part.m_fill = static_cast<float>(number_within(*fill, w, 0, 1, "a fill amount is from 0 to 1"));
        }
        if (const json* direction = member(j, "fill_direction")) {
            const auto& w = at(where, "fill_direction");
            const auto& d = text_of(*direction, w);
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
        require_keys(j, where, {"text", "key", "size", "color", "align"});
        n.m_label.emplace(n);
        auto& part = *n.m_label;
        const json* text = member(j, "text");
        if (text)
            part.m_text = text_of(*text, at(where, "text"));
        if (const json* key = member(j, "key")) {
            const auto& w = at(where, "key");
            if (text)
                throw error_at(w, "a label has a text or a key, not both");
            part.key = text_of(*key, w);
            if (!m_texts || !m_texts->has(part.key))
                throw error_at(w, "no text has the key \"" + part.key + "\"");
            // Shown nodes take it afresh as they show; this is what a hidden one holds meanwhile.
            part.m_text = m_texts->text(part.key, display_language_now());
        }
        if (const json* size_value = member(j, "size")) {
            const auto& w = at(where, "size");
            // A text this tall already fills the screen.
            constexpr double largest = 1000;
            const double size = number_within(*size_value, w, -std::numeric_limits<double>::max(), largest,
                                              "a text size is at most 1000");
            if (!(size > 0))
                throw error_at(w, "a text size is above 0");
            part.size = static_cast<float>(size);
        }
        if (const json* color = member(j, "color"))
            part.m_color = color_of(*color, at(where, "color"));
        if (const json* align = member(j, "align")) {
            const auto& w = at(where, "align");
            const auto& a = text_of(*align, w);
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
        const json* calls = member(j, "calls");
        if (!calls)
            return;
        const auto& w = at(where, "calls");
        if (!calls->is_array())
            throw error_at(w, "expected a list of calls");
        for (std::size_t i = 0; i < calls->size(); ++i) {
            const auto& cw = at(w, i);
            const auto& c = (*calls)[i];
            require_keys(c, cw, {"path", "type", "op", "node", "int"});
            const json* path = member(c, "path");
            const json* type_value = member(c, "type");
            const json* op_value = member(c, "op");
            const json* node_value = member(c, "node");
            const json* int_value = member(c, "int");
            for (auto [key, given] : {std::pair{"path", path}, {"type", type_value}, {"op", op_value}})
                if (!given)
                    throw error_at(cw, std::string("a call needs \"") + key + "\"");
            ButtonCall call;
            call.node_path = text_of(*path, at(cw, "path"));
            const auto& type_at = at(cw, "type");
            call.component_type = text_of(*type_value, type_at);
            const auto& op_at = at(cw, "op");
            call.operation = text_of(*op_value, op_at);
            const auto* type = m_registry.find(call.component_type);
            if (!type)
                throw error_at(type_at, "unknown component type \"" + call.component_type + "\"");
            const auto* op = type->operation(call.operation);
            if (!op)
                throw error_at(op_at, call.component_type + " has no operation \"" + call.operation + "\"");
            call.arg_kind = op->arg;
            switch (op->arg) {
            case platform::OperationArg::none:
                if (node_value || int_value)
                    throw error_at(cw, call.operation + " takes no argument");
                break;
            case platform::OperationArg::node:
                if (!node_value || int_value)
                    throw error_at(cw, call.operation + " takes a node: give \"node\"");
                call.node_arg_path = text_of(*node_value, at(cw, "node"));
                break;
            case platform::OperationArg::integer:
                if (!int_value || node_value)
                    throw error_at(cw, call.operation + " takes a whole number: give \"int\"");
                if (!int_value->is_number_integer())
                    throw SceneError(cw.pointer("int"), "expected a whole number");
                call.int_arg = whole_number(*int_value, cw.pointer("int"));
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
            const json* type_value = member(c, "type");
            if (!type_value)
                throw error_at(cw, "a component needs a \"type\"");
            const auto& type_at = at(cw, "type");
            const auto& type_name = text_of(*type_value, type_at);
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
            if (const json* fields_value = member(c, "fields"))
                fields(slot_index, *type, *fields_value, at(cw, "fields"));
            n->m_components.push_back(component);
        }
    }

    void fields(std::size_t slot_index, const platform::TypeInfo& type, const json& j, const Place& where)
    {
        if (!j.is_object())
            throw error_at(where, "expected an object of fields");
        auto& component = *m_scene.m_slots[slot_index].component;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& name = it.key(); // the file's own, which outlives its place
            const json& value = it.value();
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
                else if (value.is_number_unsigned())
                    v = value.get<std::uint64_t>();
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
    const TextTable* m_texts;
    std::deque<Place> m_places; // a deque keeps them where they are as it grows
    std::vector<PendingField> m_fields;
    std::vector<PendingCall> m_calls;
};

platform::Result<std::string> SceneLoader::read_file(const std::string& path)
{
    // O_NONBLOCK: opening a FIFO (or a device) must not wait for a writer;
    // it is then refused below as not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return platform::error(std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return platform::error(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return platform::error(S_ISDIR(st.st_mode) ? "Is a directory" : "not a regular file");
    const auto too_large = [](std::uint64_t size) {
        return platform::error("it has " + std::to_string(size) + " bytes, more than the " +
                               std::to_string(max_file_bytes) + " a scene file may have");
    };
    if (static_cast<std::uint64_t>(st.st_size) > max_file_bytes)
        return too_large(static_cast<std::uint64_t>(st.st_size));
    // Read to its end, which may have moved since: never past the limit.
    // One byte more than the file has, so that the read that finds its end
    // needs no larger buffer (a step more of zeroed memory, most of it
    // never used).
    std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            if (text.size() > max_file_bytes)
                return too_large(text.size());
            text.resize(std::min(text.size() + 64 * 1024, max_file_bytes + 1));
        }
        const auto got = ::read(fd, text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return platform::error(std::strerror(errno));
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    text.resize(filled);
    return text;
}

std::string SceneLoader::syntax_error(std::string_view library_text)
{
    // "[json.exception.parse_error.101] parse error at line 1, column 9:
    // syntax error while parsing value - unexpected end of input; ..."
    std::string_view rest = library_text;
    if (rest.starts_with("[json.exception.")) {
        const auto end = rest.find("] ");
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
    }
    if (rest.starts_with("parse error"))
        rest.remove_prefix(std::string_view("parse error").size());
    if (rest.starts_with(" at "))
        rest.remove_prefix(4);
    std::string where;
    if (const auto colon = rest.find(": "); colon != std::string_view::npos && !rest.starts_with(":")) {
        where = " at " + std::string(rest.substr(0, colon));
        rest.remove_prefix(colon + 2);
    } else if (rest.starts_with(": ")) {
        rest.remove_prefix(2);
    }
    if (rest.starts_with("syntax error while parsing "))
        if (const auto dash = rest.find(" - "); dash != std::string_view::npos)
            rest.remove_prefix(dash + 3);
    // What was read last can be a whole text of the file: a line holds its start.
    constexpr std::size_t longest = 200;
    std::string what(rest.substr(0, longest));
    if (rest.size() > longest)
        what += "...";
    for (char& c : what)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return "syntax error" + where + ": " + what;
}

platform::Result<std::unique_ptr<Scene>> SceneLoader::load(std::string_view json_text, const std::string& file_label,
                                                           int index, platform::ComponentHost* host) const
{
    auto scene = std::make_unique<Scene>(file_label, index);
    try {
        const ArenaScope arena(json_text.size());
        json j;
        try {
            GuardedParse parse(j, m_max_depth);
            json::sax_parse(json_text, &parse);
        } catch (const json::parse_error& e) {
            return platform::error(file_label + ": " + syntax_error(e.what()));
        }
        Builder builder(m_registry, *scene, host, m_texts);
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
