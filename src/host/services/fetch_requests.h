// What the desktop's and the browser's fetch services share about their
// requests: the outcome a transfer leaves and its failure texts, the table
// of started requests that deliver() makes visible at a frame boundary, and
// a request's reading side. Each service keeps its own transfers and locking.
#pragma once

#include "host/services/fetch_service.h"
#include "platform/fetch.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace host::detail {

// What a transfer leaves for its request. On the desktop a worker writes it
// and then sets `finished` under the service's mutex.
struct FetchOutcome {
    std::string address;
    bool finished = false;
    // Main thread only: set by deliver().
    bool visible = false;

    bool connection_error = false;
    bool http_error = false;
    std::string error_text;
};

inline void fail_connection(FetchOutcome& s, const std::string& cause)
{
    s.connection_error = true;
    s.error_text = "Cannot fetch " + s.address + ": " + cause;
}

inline void fail_http(FetchOutcome& s, long status)
{
    s.http_error = true;
    s.error_text = "Cannot fetch " + s.address + ": HTTP status " + std::to_string(status);
}

// The requests started and not yet delivered, and the counts of what became
// of all of them. StatePtr points at a FetchOutcome (a raw or shared pointer).
template <class StatePtr>
struct FetchTable {
    std::vector<StatePtr> pending;
    FetchCounters counters;

    void note_created()
    {
        ++counters.created;
        ++counters.live;
    }

    void note_started(StatePtr state)
    {
        ++counters.started;
        pending.push_back(std::move(state));
    }

    // A request let go of: abandoned when it was started and not delivered.
    void note_released(const StatePtr& state)
    {
        if (auto it = std::find(pending.begin(), pending.end(), state); it != pending.end()) {
            pending.erase(it);
            ++counters.abandoned;
        }
        ++counters.released;
        --counters.live;
    }

    // Marks the transfers finished since the last call as done.
    void deliver()
    {
        for (auto it = pending.begin(); it != pending.end();) {
            if ((*it)->finished) {
                (*it)->visible = true;
                ++counters.delivered;
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
    }
};

// A request's reading side: nothing of its outcome shows before deliver().
// The service's request derives from it and starts the transfer and lets it
// go; it holds the service's core and the transfer's state.
template <class Core, class StateHolder>
class FetchRequestBase : public platform::FetchRequest {
public:
    FetchRequestBase(std::shared_ptr<Core> core, StateHolder state) : m_core(std::move(core)), m_state(std::move(state))
    {
    }

    const std::string& address() const override { return m_state->address; }
    bool is_done() const override { return m_state->visible; }
    bool connection_error() const override { return m_state->visible && m_state->connection_error; }
    bool http_error() const override { return m_state->visible && m_state->http_error; }
    const std::string& error_text() const override
    {
        // A local static is made on first use, once, whatever the thread;
        // an empty string allocates nothing.
        static const std::string empty; // NOLINT(bugprone-dynamic-static-initializers)
        return m_state->visible ? m_state->error_text : empty;
    }

protected:
    std::shared_ptr<Core> m_core;
    StateHolder m_state;
    bool m_started = false;
};

} // namespace host::detail
