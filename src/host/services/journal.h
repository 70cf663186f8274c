// An in-memory record of entries in the order they came: all of them, or
// only the most recent ones so that a long session at the window does not
// grow without end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace host {

template <class Entry>
class Journal {
public:
    // constexpr: made at compile time. clang-tidy 14 takes a class template's
    // constexpr member for a dynamically initialised one.
    // NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
    static constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

    // At most this many entries are kept from now on (the oldest go first);
    // 0 keeps none.
    void set_capacity(std::size_t capacity)
    {
        m_capacity = capacity;
        if (m_entries.size() > m_capacity)
            m_entries.erase(m_entries.begin(), m_entries.end() - static_cast<std::ptrdiff_t>(m_capacity));
    }
    std::size_t capacity() const { return m_capacity; }

    void push_back(Entry entry)
    {
        if (m_capacity == 0)
            return;
        if (m_entries.size() >= m_capacity) {
            // The oldest sixty-fourth goes in one move: keeping the list in
            // order and in one piece then costs about 64 moves an entry, not
            // the whole list, and the list stays within 2 % of its bound.
            const std::size_t drop = std::max<std::size_t>(1, m_capacity / 64);
            m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(drop));
        }
        m_entries.push_back(std::move(entry));
    }

    const std::vector<Entry>& entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

private:
    std::size_t m_capacity = unbounded;
    std::vector<Entry> m_entries;
};

} // namespace host
