#include "host/runtime/scheduler.h"

#include "platform/fetch.h"
#include "platform/overloaded.h"

#include <algorithm>
#include <variant>

namespace host {

void RoutineScheduler::start(std::uint64_t owner, platform::StepRoutine routine, std::int64_t now_us)
{
    if (!routine.valid() || routine.done())
        return;
    const auto id = m_next_id++;
    Entry entry;
    entry.routine = std::move(routine);
    entry.owner = owner;
    auto& list = m_by_owner[owner];
    entry.prev = list.last;
    if (list.last)
        m_routines.at(list.last).next = id;
    else
        list.first = id;
    list.last = id;
    m_routines.emplace(id, std::move(entry));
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
    const auto timer_at = [&](std::int64_t due_us) {
        m_timers.push_back({due_us, m_next_order++, id, entry.serial});
        std::push_heap(m_timers.begin(), m_timers.end(), std::greater<>());
    };
    std::visit(platform::Overloaded{
                   [&](const platform::SecondsWait& wait) { timer_at(now_us + wait.micros); },
                   [&](const platform::ConditionWait&) {
                       m_conditions.push_back({id, entry.serial});
                   },
                   [&](const platform::FetchWait&) {
                       m_fetches.push_back({id, entry.serial});
                   },
                   // A co_await on something that is not one of our waits: resume next frame.
                   [&](std::monostate) { timer_at(now_us); },
               },
               entry.routine.wait());
}

void RoutineScheduler::unlink(Entry& entry)
{
    auto owner = m_by_owner.find(entry.owner);
    if (owner == m_by_owner.end())
        return;
    auto& list = owner->second;
    if (entry.prev)
        m_routines.at(entry.prev).next = entry.next;
    else
        list.first = entry.next;
    if (entry.next)
        m_routines.at(entry.next).prev = entry.prev;
    else
        list.last = entry.prev;
    entry.prev = entry.next = 0;
    if (!list.first)
        m_by_owner.erase(owner);
}

void RoutineScheduler::finish(std::uint64_t id)
{
    auto it = m_routines.find(id);
    if (it == m_routines.end())
        return;
    unlink(it->second);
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
    // Taken before anything ends: ending one may start or end others.
    std::vector<std::uint64_t> ids;
    for (auto id = found->second.first; id; id = m_routines.at(id).next)
        ids.push_back(id);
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

void RoutineScheduler::drop_stale_timers()
{
    // Each live routine has at most one timer record: past twice as many,
    // most are left over from routines that ended before they were due.
    if (m_timers.size() <= 2 * m_routines.size() + 64)
        return;
    std::erase_if(m_timers, [this](const Timer& t) { return !current({t.id, t.serial}); });
    // The order of the records left is unchanged: due time, then start order.
    std::make_heap(m_timers.begin(), m_timers.end(), std::greater<>());
}

FrameNeed RoutineScheduler::next_need() const
{
    FrameNeed need = m_timers.empty() ? FrameNeed::none() : FrameNeed::at(m_timers.front().due_us);
    if (!m_conditions.empty() || !m_fetches.empty())
        need |= FrameNeed::each_frame();
    return need;
}

void RoutineScheduler::resume_ready(std::int64_t now_us)
{
    drop_stale_timers();
    // Snapshot what is ready before resuming anything, so that a routine that
    // waits again inside this pass is looked at next frame.
    std::vector<std::uint64_t> ready;
    std::vector<Waiter> due;
    while (!m_timers.empty() && m_timers.front().due_us <= now_us) {
        std::pop_heap(m_timers.begin(), m_timers.end(), std::greater<>());
        const auto t = m_timers.back();
        m_timers.pop_back();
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
        const auto* wait = std::get_if<platform::ConditionWait>(&entry->routine.wait());
        bool met = false;
        try {
            met = wait && wait->condition && wait->condition();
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
        const auto* wait = std::get_if<platform::FetchWait>(&entry->routine.wait());
        if (!wait || !wait->fetch || wait->fetch->is_done())
            ready.push_back(w.id);
        else
            m_fetches.push_back(w);
    }

    for (auto id : ready)
        step(id, now_us);
}

} // namespace host
