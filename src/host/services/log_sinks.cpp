#include "host/services/log_sinks.h"

#include "platform/console_text.h"

#include <algorithm>
#include <cstdio>

namespace host {

bool MemoryLog::contains(std::string_view text) const
{
    const auto& all = lines();
    return std::any_of(all.begin(), all.end(), [&](const LogLine& l) { return l.text == text; });
}

bool MemoryLog::contains(std::string_view text, platform::LogLevel level) const
{
    const auto& all = lines();
    return std::any_of(all.begin(), all.end(), [&](const LogLine& l) { return l.text == text && l.level == level; });
}

std::size_t MemoryLog::count(std::string_view text) const
{
    const auto& all = lines();
    return static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [&](const LogLine& l) { return l.text == text; }));
}

void ConsoleLog::write(const LogLine& line)
{
    // A line's text may hold what came from outside (a path, a name): none
    // of it may end the line and start one that looks like the app's.
    const std::string text = platform::escape_control(line.text);
    const double seconds = static_cast<double>(line.t_us) / 1e6;
    if (line.level == platform::LogLevel::message) {
        std::printf("[%8.3f] %.*s\n", seconds, static_cast<int>(text.size()), text.data());
    } else {
        auto level = platform::to_string(line.level);
        std::printf("[%8.3f] %.*s: %.*s\n", seconds, static_cast<int>(level.size()), level.data(),
                    static_cast<int>(text.size()), text.data());
    }
    std::fflush(stdout);
}

void LogHub::attach(TimedLogSink* sink)
{
    if (sink && std::find(m_sinks.begin(), m_sinks.end(), sink) == m_sinks.end())
        m_sinks.push_back(sink);
}

void LogHub::detach(TimedLogSink* sink) { std::erase(m_sinks, sink); }

void LogHub::write(platform::LogLevel level, std::string_view text)
{
    LogLine line{level, std::string(text), m_now_us ? m_now_us() : 0};
    // A snapshot: a sink may attach or detach others while writing.
    const auto sinks = m_sinks;
    for (auto* sink : sinks)
        sink->write(line);
}

} // namespace host
