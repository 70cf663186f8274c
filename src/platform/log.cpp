/*
 * Sends each line to the installed sink, or to standard error when there is none.
 */
#include "platform/log.h"

#include "platform/console_text.h"

#include <cstdio>

namespace platform {
namespace {
// Not owned: a sink must be replaced or cleared with set_log_sink(nullptr) before it is destroyed.
LogSink* g_sink = nullptr;
}

std::string_view to_string(LogLevel level)
{
    switch (level) {
    case LogLevel::message: return "message";
    case LogLevel::warning: return "warning";
    case LogLevel::error: return "error";
    }
    return "message";
}

void set_log_sink(LogSink* sink) { g_sink = sink; }
LogSink* log_sink() { return g_sink; }

void log(LogLevel level, std::string_view text)
{
    if (g_sink) {
        // The sink receives the text unescaped.
        g_sink->write(level, text);
        return;
    }
    // One line a call, whatever the text holds.
    const std::string line = escape_control(text);
    // The precision bounds each read, since a string_view need not end in a null.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(to_string(level).size()), to_string(level).data(),
                 static_cast<int>(line.size()), line.data());
}

} // namespace platform
