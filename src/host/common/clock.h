// The runtime clock, in whole microseconds. Virtual time advances by a fixed
// step per frame, computed from the frame count so that no rounding builds up
// (with a step of 1/60 s, frame 3 is at exactly 50000 us); real time follows
// the steady clock, less the time it stood still (the app in the background).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// A frame step as a fraction of a second, such as 1/60.
struct FrameStep {
    std::int64_t numerator = 1;
    std::int64_t denominator = 60;

    // The steps a clock takes: from a microsecond to 10 s, as a fraction whose
    // denominator is at most a million once reduced, which every decimal step
    // in whole microseconds is. Within these the clock's arithmetic cannot
    // overflow for any frame count a run can reach.
    static constexpr std::int64_t max_seconds = 10;
    static constexpr std::int64_t max_denominator = 1'000'000;

    // "1/60", "0.02" or "0.016"; nothing when the text is no step in range.
    static std::optional<FrameStep> parse(std::string_view text);
    std::string text() const;
};

class Clock {
public:
    enum class Mode { virtual_time, real_time };

    // Where real time reads the steady clock; tests give a clock of their own.
    using SteadySource = std::chrono::steady_clock::time_point (*)();

    static Clock virtual_time(FrameStep step) { return Clock(Mode::virtual_time, step, &steady_now); }
    static Clock real_time(SteadySource source = &steady_now) { return Clock(Mode::real_time, {}, source); }

    Mode mode() const { return m_mode; }
    FrameStep step() const { return m_step; }
    std::int64_t frame() const { return m_frame; }
    std::int64_t now_us() const { return m_now_us; }

    // The time a frame started now would have: the steady clock's on real
    // time; on virtual time, which moves only by frames, the frame's own.
    std::int64_t current_us() const
    {
        if (m_mode == Mode::virtual_time)
            return m_now_us;
        const auto elapsed = (m_stood_at ? *m_stood_at : m_source()) - m_started;
        return std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    }

    // While the app is in the background its time stands: on real time the
    // steady time that passes meanwhile is not counted, so a wait or a
    // video's countdown goes on where it was. Virtual time moves only by
    // frames and needs nothing.
    void set_standing(bool standing)
    {
        if (standing == m_stood_at.has_value())
            return;
        if (standing) {
            m_stood_at = m_source();
            return;
        }
        m_started += m_source() - *m_stood_at;
        m_stood_at.reset();
    }

    // Moves to the next frame's time.
    void advance()
    {
        ++m_frame;
        m_now_us = m_mode == Mode::virtual_time ? virtual_us(m_frame) : current_us();
    }

private:
    // frame * 1e6 * numerator / denominator, rounded down, split so that no
    // part exceeds 1e13 for a step in FrameStep's range.
    std::int64_t virtual_us(std::int64_t frame) const
    {
        const std::int64_t num = m_step.numerator, den = m_step.denominator;
        const std::int64_t part = (frame % den) * num;
        return (frame / den) * num * 1'000'000 + (part / den) * 1'000'000 + (part % den) * 1'000'000 / den;
    }

    static std::chrono::steady_clock::time_point steady_now() { return std::chrono::steady_clock::now(); }

    Clock(Mode mode, FrameStep step, SteadySource source)
        : m_mode(mode), m_step(step), m_source(source), m_started(source())
    {
    }

    Mode m_mode;
    FrameStep m_step;
    SteadySource m_source;
    std::chrono::steady_clock::time_point m_started;
    // When the time began to stand, while it does.
    std::optional<std::chrono::steady_clock::time_point> m_stood_at;
    std::int64_t m_frame = 0;
    std::int64_t m_now_us = 0;
};

} // namespace host
