// StepRoutine: a timed sequence of steps written as a C++20 coroutine. Each
// step ends in a wait: seconds of the runtime clock, a condition tested once
// per frame, or the completion of a fetch. A routine is a move-only owner of
// its coroutine frame; destroying it ends the routine and releases its
// locals (a fetch handle among them).
//
// g++ 12 destroys a lambda with non-trivially-destructible captures twice
// when it is written inside a co_await expression: bind such a lambda (or
// the awaiter) to a named local first, then co_await that.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <variant>

namespace platform {

class FetchRequest;

// What a suspended routine waits for: one struct per kind of wait. A new
// kind is a struct here, an entry in `Wait` and a case in the scheduler.
struct SecondsWait {
    std::int64_t micros = 0; // on the runtime clock, from the frame the step ends in
};
struct ConditionWait {
    std::function<bool()> condition; // tested once per frame
};
struct FetchWait {
    const FetchRequest* fetch = nullptr;
};
// std::monostate: not waiting, or waiting on something that is none of ours.
using Wait = std::variant<std::monostate, SecondsWait, ConditionWait, FetchWait>;

// Writing `routine();` instead of `start(routine());` makes a routine that
// never runs, hence [[nodiscard]].
class [[nodiscard]] StepRoutine {
public:
    struct promise_type {
        Wait wait;
        std::exception_ptr error;

        StepRoutine get_return_object() { return StepRoutine(Handle::from_promise(*this)); }
        // A fresh routine is not yet started: whoever starts it runs the
        // first step.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    StepRoutine() = default;
    StepRoutine(StepRoutine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    StepRoutine& operator=(StepRoutine&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    StepRoutine(const StepRoutine&) = delete;
    StepRoutine& operator=(const StepRoutine&) = delete;
    ~StepRoutine() { reset(); }

    bool valid() const { return static_cast<bool>(m_handle); }
    bool done() const { return !m_handle || m_handle.done(); }

    // Runs the next step, up to the next wait or the end. For the runtime.
    void resume()
    {
        m_handle.promise().wait = Wait{};
        m_handle.resume();
    }
    const Wait& wait() const { return m_handle.promise().wait; }
    // The error that left the last step, if any; taking it clears it.
    std::exception_ptr take_error() { return std::exchange(m_handle.promise().error, nullptr); }

    void reset()
    {
        if (m_handle) {
            m_handle.destroy();
            m_handle = {};
        }
    }

private:
    explicit StepRoutine(Handle handle) : m_handle(handle) {}
    Handle m_handle;
};

namespace detail {

struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(StepRoutine::Handle handle) { handle.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};

} // namespace detail

// Resumes in the first frame whose clock time is at or past now + seconds.
detail::WaitAwaiter wait_seconds(double seconds);

// Tested once per frame, without time limit.
inline detail::WaitAwaiter wait_until(std::function<bool()> condition) { return {ConditionWait{std::move(condition)}}; }

// Resumes once the fetch's completion has been seen at a frame boundary.
inline detail::WaitAwaiter wait_for(const FetchRequest& fetch) { return {FetchWait{&fetch}}; }

} // namespace platform
