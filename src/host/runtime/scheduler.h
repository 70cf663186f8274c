// Runs step routines: each is owned by one component (by its slot id), waits
// on the clock, a condition or a fetch, and is resumed by the frame loop.
// Timed waits sit in a heap ordered by due time, so a frame's cost grows with
// the routines due in it, not with all that are alive. An owner's routines
// are linked in the order they were started, so that ending one costs the
// same however many its owner has.
#pragma once

#include "host/common/frame_source.h"
#include "platform/step_routine.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <unordered_map>
#include <vector>

namespace host {

class RoutineScheduler {
public:
    using ErrorHandler = std::function<void(std::uint64_t owner, std::exception_ptr error)>;

    explicit RoutineScheduler(ErrorHandler on_error) : m_on_error(std::move(on_error)) {}

    // Runs the first step now, inside this call.
    void start(std::uint64_t owner, platform::StepRoutine routine, std::int64_t now_us);
    // Ends every routine of the owner, in the order they were started; one
    // that is running right now ends when it next waits. Routines started
    // while this runs (by a local's destructor) are not ended by it.
    void cancel_owner(std::uint64_t owner);
    void cancel_all();
    // Resumes the routines whose waits are over, each at most once.
    void resume_ready(std::int64_t now_us);

    std::size_t alive() const { return m_routines.size(); }
    // When a routine next wants resuming: its timed wait's due time (one
    // that has ended may still be counted: a frame too many, never one too
    // few), or every frame while a condition or a fetch is waited on.
    FrameNeed next_need() const;

private:
    struct Entry {
        platform::StepRoutine routine;
        std::uint64_t owner = 0;
        std::uint64_t serial = 0; // which wait the queues' records refer to
        bool running = false;
        bool cancelled = false;
        // Neighbours among the owner's routines, oldest first; 0 for none.
        std::uint64_t prev = 0;
        std::uint64_t next = 0;
    };
    struct OwnerRoutines {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
    };
    struct Timer {
        std::int64_t due_us;
        std::uint64_t order;
        std::uint64_t id;
        std::uint64_t serial;
        bool operator>(const Timer& other) const
        {
            return due_us != other.due_us ? due_us > other.due_us : order > other.order;
        }
    };
    struct Waiter {
        std::uint64_t id;
        std::uint64_t serial;
    };

    // Runs one step and files the routine under its next wait.
    void step(std::uint64_t id, std::int64_t now_us);
    void finish(std::uint64_t id);
    void unlink(Entry& entry);
    Entry* current(const Waiter& w);
    void drop_stale_timers();

    ErrorHandler m_on_error;
    std::unordered_map<std::uint64_t, Entry> m_routines;
    std::unordered_map<std::uint64_t, OwnerRoutines> m_by_owner;
    // A heap (std::push_heap with std::greater), earliest due on top. The
    // records of routines that ended stay until due or until they are the
    // greater part, when they are dropped all at once.
    std::vector<Timer> m_timers;
    std::vector<Waiter> m_conditions;
    std::vector<Waiter> m_fetches;
    std::uint64_t m_next_id = 1;
    std::uint64_t m_next_order = 0;
};

} // namespace host
