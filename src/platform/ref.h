// Checked references: the fields that a scene fills. Using one that the scene
// left empty, or whose target is gone, throws an error naming the component
// and the field; the runtime turns that into one log line.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::shared_ptr<T> target, std::string path = {}) : m_target(target), m_path(std::move(path)) {}

    void bind(const std::shared_ptr<T>& target, std::string path)
    {
        m_target = target;
        m_path = std::move(path);
    }
    void reset()
    {
        m_target.reset();
        m_path.clear();
    }

    // "Owner.field", set by the runtime when it creates the owner.
    void set_label(std::string label) { m_label = std::move(label); }
    const std::string& label() const { return m_label; }

    T& get() const
    {
        if (auto p = m_target.lock())
            return *p;
        throw MissingReference(m_path.empty() ? "reference " + shown_label() + " is not set"
                                              : "reference " + shown_label() + " (" + m_path + ") is gone");
    }
    T& operator*() const { return get(); }
    T* operator->() const { return &get(); }

    bool is_set() const { return !m_target.expired(); }
    explicit operator bool() const { return is_set(); }
    const std::string& path() const { return m_path; }
    std::shared_ptr<T> lock() const { return m_target.lock(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.m_target.lock() == b.m_target.lock(); }

private:
    std::string shown_label() const { return m_label.empty() ? std::string("(unnamed)") : m_label; }

    std::weak_ptr<T> m_target;
    std::string m_path;
    std::string m_label;
};

template <class T>
using RefList = std::vector<Ref<T>>;

} // namespace platform
