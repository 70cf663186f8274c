// The JSON-lines trace that outside tools read: one object a line, each with
// `t` (virtual seconds) and `kind`. Log lines and host events are written as
// they happen; other kinds (node dumps) come through write().
#pragma once

#include "host/services/host_events.h"
#include "host/services/log_sinks.h"
#include "platform/result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace host {

class TraceWriter final : public TimedLogSink {
public:
    // A writer on the file, truncated, or why it cannot be written.
    static platform::Result<std::unique_ptr<TraceWriter>> open(const std::string& path);
    const std::string& path() const { return m_path; }

    // {"t":..,"kind":"log","level":..,"text":..}
    void write(const LogLine& line) override;
    // {"t":..,"kind":"host","event":..,"value":..}
    void write_host(const HostEvent& event);
    // Any object; `t` is added (from t_us) when it has none.
    void write(nlohmann::json object, std::int64_t t_us);
    // One line as given.
    void write(const nlohmann::json& object);
    void flush() { m_out.flush(); }

    static double seconds(std::int64_t t_us) { return static_cast<double>(t_us) / 1e6; }

private:
    explicit TraceWriter(const std::string& path);

    std::string m_path;
    std::ofstream m_out;
};

} // namespace host
