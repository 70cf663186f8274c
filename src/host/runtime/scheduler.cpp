#include "host/runtime/scheduler.h"

#include "platform/fetch.h"

#include <algorithm>

namespace host {

void RoutineScheduler::start(std::uint64_t owner, platform::StepRoutine routine, std::int64_t now_us)
{
    if (!routine.valid() || routine.done())
        return;
    const auto id = m_next_id++;
    Entry entry;
    entry.routine = std::move(routine);
    entry.owner = owner;
    m_routines.emplace(id, std::move(entry));
    m_by_owner[owner].push_back(id);
    step(id, now_us);
}

void RoutineScheduler::step(std::uint64_t id, std::int64_t now_us)
{
    auto it = m_routines.find(id);
    if (it == m_routines.end())
        return;
    {
        Entry& entry = it->second;
        entry.running = true;
        entry.routine.resume();
    }
    // The step may have started other routines, which can rehash the table.
    it = m_routines.find(id);
    Entry& entry = it->second;
    entry.running = false;
    if (auto error = entry.routine.take_error()) {
        const auto owner = entry.owner;
        finish(id);
        m_on_error(owner, error);
        return;
    }
    if (entry.cancelled || entry.routine.done()) {
        finish(id);
        return;
    }
    ++entry.serial;
    const auto& wait = entry.routine.wait();
    switch (wait.kind) {
    case platform::Wait::Kind::seconds:
        m_timers.push({now_us + wait.micros, m_next_order++, id, entry.serial});
        break;
    case platform::Wait::Kind::condition:
        m_conditions.push_back({id, entry.serial});
        break;
    case platform::Wait::Kind::fetch:
        m_fetches.push_back({id, entry.serial});
        break;
    case platform::Wait::Kind::none:
        // A co_await on something that is not one of our waits: resume next frame.
        m_timers.push({now_us, m_next_order++, id, entry.serial});
        break;
    }
}

void RoutineScheduler::finish(std::uint64_t id)
{
    auto it = m_routines.find(id);
    if (it == m_routines.end())
        return;
    auto owner = m_by_owner.find(it->second.owner);
    if (owner != m_by_owner.end()) {
        auto& ids = owner->second;
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        if (ids.empty())
            m_by_owner.erase(owner);
    }
    // Destroying the frame releases its locals; do it after the bookkeeping,
    // since a local's destructor may call back into the runtime.
    auto routine = std::move(it->second.routine);
    m_routines.erase(it);
    routine.reset();
}

void RoutineScheduler::cancel_owner(std::uint64_t owner)
{
    auto found = m_by_owner.find(owner);
    if (found == m_by_owner.end())
        return;
    const auto ids = found->second;
    for (auto id : ids) {
        auto it = m_routines.find(id);
        if (it == m_routines.end())
            continue;
        if (it->second.running)
            it->second.cancelled = true; // ends when it next waits
        else
            finish(id);
    }
}

void RoutineScheduler::cancel_all()
{
    std::vector<std::uint64_t> owners;
    for (const auto& [owner, ids] : m_by_owner)
        owners.push_back(owner);
    for (auto owner : owners)
        cancel_owner(owner);
}

RoutineScheduler::Entry* RoutineScheduler::current(const Waiter& w)
{
    auto it = m_routines.find(w.id);
    if (it == m_routines.end() || it->second.serial != w.serial || it->second.cancelled)
        return nullptr;
    return &it->second;
}

void RoutineScheduler::resume_ready(std::int64_t now_us)
{
    // Snapshot what is ready before resuming anything, so that a routine that
    // waits again inside this pass is looked at next frame.
    std::vector<std::uint64_t> ready;
    std::vector<Waiter> due;
    while (!m_timers.empty() && m_timers.top().due_us <= now_us) {
        const auto t = m_timers.top();
        m_timers.pop();
        due.push_back({t.id, t.serial});
    }
    auto conditions = std::move(m_conditions);
    m_conditions.clear();
    auto fetches = std::move(m_fetches);
    m_fetches.clear();

    for (const auto& w : due)
        if (current(w))
            ready.push_back(w.id);

    for (const auto& w : conditions) {
        auto* entry = current(w);
        if (!entry)
            continue;
        bool met = false;
        try {
            met = entry->routine.wait().condition && entry->routine.wait().condition();
        } catch (...) {
            const auto owner = entry->owner;
            finish(w.id);
            m_on_error(owner, std::current_exception());
            continue;
        }
        if (met)
            ready.push_back(w.id);
        else
            m_conditions.push_back(w);
    }
    for (const auto& w : fetches) {
        auto* entry = current(w);
        if (!entry)
            continue;
        const auto* fetch = entry->routine.wait().fetch;
        if (!fetch || fetch->is_done())
            ready.push_back(w.id);
        else
            m_fetches.push_back(w);
    }

    for (auto id : ready)
        step(id, now_us);
}

} // namespace host
