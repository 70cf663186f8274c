// Type registry: how each component type tells the runtime its name, the
// fields a scene may fill and the operations a button may call. Built from
// member pointers, so a wrong field or signature fails to compile; a scene
// can name only what is registered here.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/result.h"
#include "platform/ui.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

enum class FieldKind { reference, reference_list, boolean, integer, number, text };
enum class OperationArg { none, node, integer };

// A scene reference as resolved by the loader, before it is narrowed to the
// field's type (a node, one of its parts, or one of its components).
struct SceneTarget {
    std::shared_ptr<UiNode> node;
    std::string path;
    std::string component_type; // the type the scene asked for; may be empty
};

// A whole number of the file is unsigned when it is not negative, so that
// every whole number JSON can write reaches the field's range check intact.
using FieldValue = std::variant<bool, std::int64_t, std::uint64_t, double, std::string>;

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::text;
    // "UiNode", "UiLabel", "UiImage", "UiRawImage", "UiButton", "UiQuad" or "component".
    std::string target;
    // References: binds one target (or each of a list), or says why not.
    std::function<Status(Component&, const std::vector<SceneTarget>&)> bind;
    // Plain values: takes the value, or says why not.
    std::function<Status(Component&, const FieldValue&)> set;
    // The paths the field is bound to, for the trace.
    std::function<std::vector<std::string>(const Component&)> paths;
    // Gives the field's references their "Type.field" names for error lines.
    std::function<void(Component&, const std::string& type_name)> label;
};

struct OperationCall {
    std::shared_ptr<UiNode> node;
    std::string node_path;
    int integer = 0;
};

struct OperationInfo {
    std::string name;
    OperationArg arg = OperationArg::none;
    std::function<void(Component&, const OperationCall&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::shared_ptr<Component>()> make;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* field(std::string_view field_name) const
    {
        for (const auto& f : fields)
            if (f.name == field_name)
                return &f;
        return nullptr;
    }
    const OperationInfo* operation(std::string_view op_name) const
    {
        for (const auto& o : operations)
            if (o.name == op_name)
                return &o;
        return nullptr;
    }
};

class TypeRegistry {
public:
    // A second registration of the same name replaces nothing and is refused:
    // scenes name types by name, so one of the two would be lost.
    Status add(TypeInfo info)
    {
        if (find(info.name))
            return error("the type " + info.name + " is registered twice");
        m_types.push_back(std::make_unique<TypeInfo>(std::move(info)));
        return {};
    }
    const TypeInfo* find(std::string_view name) const
    {
        for (const auto& t : m_types)
            if (t->name == name)
                return t.get();
        return nullptr;
    }
    const TypeInfo* find(std::type_index type) const
    {
        for (const auto& t : m_types)
            if (t->type == type)
                return t.get();
        return nullptr;
    }
    std::vector<const TypeInfo*> all() const
    {
        std::vector<const TypeInfo*> out;
        for (const auto& t : m_types)
            out.push_back(t.get());
        return out;
    }

private:
    std::vector<std::unique_ptr<TypeInfo>> m_types;
};

namespace detail {

// A value of the file for a field of type M, or the line that names the
// value and the field's range.
template <class M>
Result<M> whole_number_for(const FieldValue& v)
{
    const bool is_signed = std::holds_alternative<std::int64_t>(v);
    const std::int64_t s = is_signed ? std::get<std::int64_t>(v) : 0;
    const std::uint64_t u = is_signed ? 0 : std::get<std::uint64_t>(v);
    if (is_signed ? std::in_range<M>(s) : std::in_range<M>(u))
        return is_signed ? static_cast<M>(s) : static_cast<M>(u);
    return error((is_signed ? std::to_string(s) : std::to_string(u)) +
                 " is out of range: expects a whole number from " + std::to_string(std::numeric_limits<M>::min()) +
                 " to " + std::to_string(std::numeric_limits<M>::max()));
}

template <class M>
Result<M> number_for(const FieldValue& v)
{
    if (std::holds_alternative<std::int64_t>(v))
        return static_cast<M>(std::get<std::int64_t>(v));
    if (std::holds_alternative<std::uint64_t>(v))
        return static_cast<M>(std::get<std::uint64_t>(v));
    const double d = std::get<double>(v);
    constexpr double most = static_cast<double>(std::numeric_limits<M>::max());
    if (!(d >= -most && d <= most)) {
        char text[128];
        std::snprintf(text, sizeof text, "%g is out of range: expects a number from %g to %g", d, -most, most);
        return error(text);
    }
    return static_cast<M>(d);
}

template <class T>
constexpr const char* target_name()
{
    if constexpr (std::is_same_v<T, UiNode>)
        return "UiNode";
    else if constexpr (std::is_same_v<T, UiLabel>)
        return "UiLabel";
    else if constexpr (std::is_same_v<T, UiImage>)
        return "UiImage";
    else if constexpr (std::is_same_v<T, UiRawImage>)
        return "UiRawImage";
    else if constexpr (std::is_same_v<T, UiButton>)
        return "UiButton";
    else if constexpr (std::is_same_v<T, UiQuad>)
        return "UiQuad";
    else {
        static_assert(std::is_base_of_v<Component, T>, "a reference names a UI type or a component");
        return "component";
    }
}

template <class T>
Result<std::shared_ptr<T>> narrow(const SceneTarget& target)
{
    const auto& node = target.node;
    std::shared_ptr<T> found;
    if constexpr (std::is_same_v<T, UiNode>)
        found = node;
    else if constexpr (std::is_same_v<T, UiLabel>)
        found = node->label();
    else if constexpr (std::is_same_v<T, UiImage>)
        found = node->image();
    else if constexpr (std::is_same_v<T, UiRawImage>)
        found = node->raw_image();
    else if constexpr (std::is_same_v<T, UiButton>)
        found = node->button();
    else if constexpr (std::is_same_v<T, UiQuad>)
        found = node->quad();
    else {
        for (const auto& c : node->components()) {
            auto typed = std::dynamic_pointer_cast<T>(c);
            if (typed && (target.component_type.empty() || c->type_name() == target.component_type)) {
                found = typed;
                break;
            }
        }
        if (!found)
            return error(
                "node " + target.path + " has no component" +
                (target.component_type.empty() ? std::string(" of the field's type") : " " + target.component_type));
        return found;
    }
    if (!found)
        return error("node " + target.path + " has no " + target_name<T>() + " part");
    return found;
}

template <class>
struct RefTraits : std::false_type {
};
template <class T>
struct RefTraits<Ref<T>> : std::true_type {
    using type = T;
};
template <class>
struct RefListTraits : std::false_type {
};
template <class T>
struct RefListTraits<RefList<T>> : std::true_type {
    using type = T;
};

} // namespace detail

template <class C>
class TypeBuilder {
    static_assert(std::is_base_of_v<Component, C>);

public:
    explicit TypeBuilder(std::string name)
    {
        m_info.name = std::move(name);
        m_info.type = typeid(C);
        m_info.make = [] { return std::static_pointer_cast<Component>(std::make_shared<C>()); };
    }

    template <class M>
    TypeBuilder& field(std::string name, M C::*member)
    {
        FieldInfo f;
        f.name = std::move(name);
        if constexpr (detail::RefTraits<M>::value)
            reference_field<typename detail::RefTraits<M>::type>(f, member);
        else if constexpr (detail::RefListTraits<M>::value)
            reference_list_field<typename detail::RefListTraits<M>::type>(f, member);
        else if constexpr (std::is_same_v<M, bool>)
            boolean_field(f, member);
        else if constexpr (std::is_integral_v<M>)
            integer_field(f, member);
        else if constexpr (std::is_floating_point_v<M>)
            number_field(f, member);
        else {
            static_assert(std::is_same_v<M, std::string>, "a field is a reference, a list of them, or a plain value");
            text_field(f, member);
        }
        m_info.fields.push_back(std::move(f));
        return *this;
    }

    // A text field whose value `vet` checks while the scene loads: it takes
    // the value or says why it is refused. A refused value refuses the scene,
    // so a wrong value shows at load (and in `check`), not later.
    TypeBuilder& field(std::string name, std::string C::*member, std::function<Status(const std::string&)> vet)
    {
        field(std::move(name), member);
        m_info.fields.back().set = [member, vet = std::move(vet)](Component& c, const FieldValue& v) -> Status {
            if (!std::holds_alternative<std::string>(v))
                return error("expects a text");
            ADDON_TRY(vet(std::get<std::string>(v)));
            static_cast<C&>(c).*member = std::get<std::string>(v);
            return {};
        };
        return *this;
    }

    TypeBuilder& operation(std::string name, void (C::*method)())
    {
        m_info.operations.push_back({std::move(name), OperationArg::none,
                                     [method](Component& c, const OperationCall&) { (static_cast<C&>(c).*method)(); }});
        return *this;
    }
    TypeBuilder& operation(std::string name, void (C::*method)(const Ref<UiNode>&))
    {
        m_info.operations.push_back(
            {std::move(name), OperationArg::node, [method](Component& c, const OperationCall& call) {
                 (static_cast<C&>(c).*method)(Ref<UiNode>(call.node, call.node_path));
             }});
        return *this;
    }
    TypeBuilder& operation(std::string name, void (C::*method)(int))
    {
        m_info.operations.push_back(
            {std::move(name), OperationArg::integer,
             [method](Component& c, const OperationCall& call) { (static_cast<C&>(c).*method)(call.integer); }});
        return *this;
    }

    TypeInfo build() { return std::move(m_info); }

private:
    // One filler per kind of field: each sets the kind and how the scene's
    // value reaches the member.
    template <class T>
    static void reference_field(FieldInfo& f, Ref<T> C::*member)
    {
        f.kind = FieldKind::reference;
        f.target = detail::target_name<T>();
        f.bind = [member](Component& c, const std::vector<SceneTarget>& targets) -> Status {
            if (targets.size() != 1)
                return error("expects one reference");
            auto p = ADDON_TRY(detail::narrow<T>(targets.front()));
            (static_cast<C&>(c).*member).bind(p, targets.front().path);
            return {};
        };
        f.paths = [member](const Component& c) {
            const auto& r = static_cast<const C&>(c).*member;
            return r.path().empty() ? std::vector<std::string>{} : std::vector<std::string>{r.path()};
        };
        f.label = [member, n = f.name](Component& c, const std::string& type_name) {
            (static_cast<C&>(c).*member).set_label(type_name + "." + n);
        };
    }

    template <class T>
    static void reference_list_field(FieldInfo& f, RefList<T> C::*member)
    {
        f.kind = FieldKind::reference_list;
        f.target = detail::target_name<T>();
        f.bind = [member, n = f.name](Component& c, const std::vector<SceneTarget>& targets) -> Status {
            RefList<T> list;
            for (const auto& target : targets) {
                auto p = ADDON_TRY(detail::narrow<T>(target));
                Ref<T> r;
                r.bind(p, target.path);
                r.set_label(c.type_name() + "." + n + "[" + std::to_string(list.size()) + "]");
                list.push_back(std::move(r));
            }
            static_cast<C&>(c).*member = std::move(list);
            return {};
        };
        f.paths = [member](const Component& c) {
            std::vector<std::string> out;
            for (const auto& r : static_cast<const C&>(c).*member)
                out.push_back(r.path());
            return out;
        };
        f.label = [member, n = f.name](Component& c, const std::string& type_name) {
            auto& list = static_cast<C&>(c).*member;
            for (std::size_t i = 0; i < list.size(); ++i)
                list[i].set_label(type_name + "." + n + "[" + std::to_string(i) + "]");
        };
    }

    static void boolean_field(FieldInfo& f, bool C::*member)
    {
        f.kind = FieldKind::boolean;
        f.set = [member](Component& c, const FieldValue& v) -> Status {
            if (!std::holds_alternative<bool>(v))
                return error("expects true or false");
            static_cast<C&>(c).*member = std::get<bool>(v);
            return {};
        };
    }

    template <class M>
    static void integer_field(FieldInfo& f, M C::*member)
    {
        f.kind = FieldKind::integer;
        f.set = [member](Component& c, const FieldValue& v) -> Status {
            if (!std::holds_alternative<std::int64_t>(v) && !std::holds_alternative<std::uint64_t>(v))
                return error("expects a whole number");
            static_cast<C&>(c).*member = ADDON_TRY(detail::whole_number_for<M>(v));
            return {};
        };
    }

    template <class M>
    static void number_field(FieldInfo& f, M C::*member)
    {
        f.kind = FieldKind::number;
        f.set = [member](Component& c, const FieldValue& v) -> Status {
            if (std::holds_alternative<bool>(v) || std::holds_alternative<std::string>(v))
                return error("expects a number");
            static_cast<C&>(c).*member = ADDON_TRY(detail::number_for<M>(v));
            return {};
        };
    }

    static void text_field(FieldInfo& f, std::string C::*member)
    {
        f.kind = FieldKind::text;
        f.set = [member](Component& c, const FieldValue& v) -> Status {
            if (!std::holds_alternative<std::string>(v))
                return error("expects a text");
            static_cast<C&>(c).*member = std::get<std::string>(v);
            return {};
        };
    }

    TypeInfo m_info;
};

} // namespace platform
