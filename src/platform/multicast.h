// Comparable callbacks and ordered callback lists: the app's event lists
// (ActionList) and the ad network's events are both built on these.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace platform {

// An object plus one of its member functions. Two delegates are equal when
// they name the same object and the same function, which is what removal
// from a list needs. A delegate bound to an object that shares its lifetime
// through a weak token (every Component does) knows when that object is
// gone and then does nothing.
template <class... Args>
class Delegate {
public:
    Delegate() = default;

    template <auto Method, class C>
    static Delegate bind(C* object)
    {
        static_assert(std::is_member_function_pointer_v<decltype(Method)>);
        Delegate d;
        d.m_object = object;
        d.m_thunk = &thunk<Method, C>;
        if constexpr (requires { object->weak_from_this(); }) {
            // Only an object that a shared owner holds can be watched.
            d.m_alive = object->weak_from_this();
            d.m_tracked = !d.m_alive.expired();
        }
        return d;
    }

    // A plain function; equal to another delegate of the same function.
    template <void (*Function)(Args...)>
    static Delegate bind()
    {
        Delegate d;
        d.m_thunk = &free_thunk<Function>;
        return d;
    }

    // True when calling would reach its target.
    bool alive() const
    {
        if (!m_thunk)
            return false;
        return !m_tracked || !m_alive.expired();
    }

    void operator()(Args... args) const
    {
        if (alive())
            m_thunk(m_object, args...);
    }

    friend bool operator==(const Delegate& a, const Delegate& b)
    {
        return a.m_object == b.m_object && a.m_thunk == b.m_thunk;
    }

private:
    using Thunk = void (*)(void*, Args...);

    template <auto Method, class C>
    static void thunk(void* object, Args... args)
    {
        (static_cast<C*>(object)->*Method)(args...);
    }

    template <void (*Function)(Args...)>
    static void free_thunk(void*, Args... args)
    {
        Function(args...);
    }

    void* m_object = nullptr;
    Thunk m_thunk = nullptr;
    std::weak_ptr<void> m_alive;
    bool m_tracked = false;
};

// An ordered list of delegates. Subscribing appends; unsubscribing removes
// the last equal entry (an absent one is ignored); raising calls a snapshot
// of the entries in order, so a callback may change the list safely.
template <class... Args>
class Multicast {
public:
    using Callback = Delegate<Args...>;

    void subscribe(const Callback& callback) { m_entries.push_back(callback); }

    void unsubscribe(const Callback& callback)
    {
        for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
            if (*it == callback) {
                m_entries.erase(std::next(it).base());
                return;
            }
        }
    }

    Multicast& operator+=(const Callback& callback)
    {
        subscribe(callback);
        return *this;
    }
    Multicast& operator-=(const Callback& callback)
    {
        unsubscribe(callback);
        return *this;
    }

    void raise(Args... args) const
    {
        if (m_entries.empty())
            return;
        const auto snapshot = m_entries;
        for (const auto& entry : snapshot)
            entry(args...);
    }

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const std::vector<Callback>& entries() const { return m_entries; }

private:
    std::vector<Callback> m_entries;
};

// The app's argument-less notification list.
using ActionList = Multicast<>;
using Action = Delegate<>;

} // namespace platform
