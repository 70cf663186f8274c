// What the host did on the app's behalf (a file written, a URL opened, an ad
// shown...), recorded with the runtime time so tests, scripts and the trace
// can check it. Names and values are those of the trace.
#pragma once

#include "host/services/journal.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct HostEvent {
    std::int64_t t_us = 0;
    std::string event;
    std::string value;
};

// Every event, unless a capacity is set: then the most recent events only.
// Listeners hear of every event either way.
class HostEvents {
public:
    using Listener = std::function<void(const HostEvent&)>;

    void set_time_source(std::function<std::int64_t()> now_us) { m_now_us = std::move(now_us); }
    void record(std::string_view event, std::string_view value = {});
    // Told of each event as it is recorded; returns an id for remove_listener.
    int add_listener(Listener listener);
    void remove_listener(int id);

    void set_capacity(std::size_t events) { m_events.set_capacity(events); }
    const std::vector<HostEvent>& all() const { return m_events.entries(); }
    bool has(std::string_view event) const;
    bool has(std::string_view event, std::string_view value) const;
    std::size_t count(std::string_view event) const;
    std::size_t count(std::string_view event, std::string_view value) const;
    // Values of this kind of event, in order.
    std::vector<std::string> values(std::string_view event) const;
    // "event value" lines in order, for failure messages.
    std::string text() const;
    void clear() { m_events.clear(); }

private:
    std::function<std::int64_t()> m_now_us;
    Journal<HostEvent> m_events;
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_next_id = 1;
};

} // namespace host
