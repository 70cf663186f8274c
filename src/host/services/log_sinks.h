// Where the app's log lines go: a hub (the platform's one sink) that stamps
// each line with the runtime time and fans it out to attached sinks — memory
// for tests, the console for people, the trace for tools.
#pragma once

#include "host/services/journal.h"
#include "platform/log.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct LogLine {
    platform::LogLevel level = platform::LogLevel::message;
    std::string text;
    std::int64_t t_us = 0;
};

// A sink that is told the time of each line.
class TimedLogSink {
public:
    virtual ~TimedLogSink() = default;
    virtual void write(const LogLine& line) = 0;
};

// Every line, unless a capacity is set: then the most recent lines only.
class MemoryLog final : public TimedLogSink {
public:
    void write(const LogLine& line) override { m_lines.push_back(line); }
    void set_capacity(std::size_t lines) { m_lines.set_capacity(lines); }
    const std::vector<LogLine>& lines() const { return m_lines.entries(); }
    // A line with exactly this text was written.
    bool contains(std::string_view text) const;
    bool contains(std::string_view text, platform::LogLevel level) const;
    std::size_t count(std::string_view text) const;
    void clear() { m_lines.clear(); }

private:
    Journal<LogLine> m_lines;
};

// "[12.345] warning: text" on standard output (messages without the level),
// the text's control characters escaped as the trace writes them.
class ConsoleLog final : public TimedLogSink {
public:
    void write(const LogLine& line) override;
};

class LogHub final : public platform::LogSink {
public:
    // The time stamped on lines; 0 when none is set.
    void set_time_source(std::function<std::int64_t()> now_us) { m_now_us = std::move(now_us); }
    void attach(TimedLogSink* sink);
    void detach(TimedLogSink* sink);

    void write(platform::LogLevel level, std::string_view text) override;

private:
    std::function<std::int64_t()> m_now_us;
    std::vector<TimedLogSink*> m_sinks;
};

} // namespace host
