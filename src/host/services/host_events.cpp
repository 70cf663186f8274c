/*
 * Stores each event in the journal and then passes it to the listeners. The queries scan the
 * entries the journal still holds, so an event dropped by the capacity is no longer found or
 * counted.
 */
#include "host/services/host_events.h"

#include <algorithm>
#include <sstream>

namespace host {

void HostEvents::record(std::string_view event, std::string_view value)
{
    // The time is 0 until a time source is set.
    const HostEvent recorded{m_now_us ? m_now_us() : 0, std::string(event), std::string(value)};
    m_events.push_back(recorded);
    // Iterating over a copy lets a listener add or remove listeners during the call. One removed
    // in this round still hears this event; one added hears the next.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners)
        listener(recorded);
}

int HostEvents::add_listener(Listener listener)
{
    // Ids are not reused, so a stale id cannot remove a later listener.
    const int id = m_next_id++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void HostEvents::remove_listener(int id)
{
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

bool HostEvents::has(std::string_view event) const { return count(event) > 0; }
bool HostEvents::has(std::string_view event, std::string_view value) const { return count(event, value) > 0; }

std::size_t HostEvents::count(std::string_view event) const
{
    const auto& events = all();
    return static_cast<std::size_t>(
        std::count_if(events.begin(), events.end(), [&](const HostEvent& e) { return e.event == event; }));
}

std::size_t HostEvents::count(std::string_view event, std::string_view value) const
{
    const auto& events = all();
    return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [&](const HostEvent& e) {
        return e.event == event && e.value == value;
    }));
}

std::vector<std::string> HostEvents::values(std::string_view event) const
{
    std::vector<std::string> out;
    for (const auto& e : all())
        if (e.event == event)
            out.push_back(e.value);
    return out;
}

std::string HostEvents::text() const
{
    std::ostringstream out;
    for (const auto& e : all()) {
        out << e.event;
        // An event without a value gets no trailing space: "quit", but "share hello".
        if (!e.value.empty())
            out << ' ' << e.value;
        out << '\n';
    }
    return out.str();
}

} // namespace host
