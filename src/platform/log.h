// The app's one log: three levels, one replaceable sink. Everything the app
// reports (it never shows failures to the user) goes through here.
#pragma once

#include <string_view>

namespace platform {

enum class LogLevel { message, warning, error };

std::string_view to_string(LogLevel level);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view text) = 0;
};

// The host installs its sink; with none installed, lines go to standard error
// so that nothing is lost silently.
void set_log_sink(LogSink* sink);
LogSink* log_sink();

void log(LogLevel level, std::string_view text);
inline void log_message(std::string_view text) { log(LogLevel::message, text); }
inline void log_warning(std::string_view text) { log(LogLevel::warning, text); }
inline void log_error(std::string_view text) { log(LogLevel::error, text); }

} // namespace platform
