// The JSON-lines trace that outside tools read: one object a line, each with
// `t` (virtual seconds) and `kind`. Log lines and host events are written as
// they happen; other kinds (node dumps) come through write().
#pragma once

#include "host/services/host_events.h"
#include "host/services/log_sinks.h"
#include "platform/result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace host {

class TraceWriter final : public TimedLogSink {
public:
    // A writer on the file, truncated, or why it cannot be written ("cannot
    // write the trace file PATH: why"). Opening never waits: a pipe with no
    // reader is refused.
    static platform::Result<std::unique_ptr<TraceWriter>> open(const std::string& path);
    ~TraceWriter() override;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;
    const std::string& path() const { return m_path; }

    // {"t":..,"kind":"log","level":..,"text":..}
    void write(const LogLine& line) override;
    // {"t":..,"kind":"host","event":..,"value":..}
    void write_host(const HostEvent& event);
    // Any object; `t` is added (from t_us) when it has none.
    void write(nlohmann::json object, std::int64_t t_us);
    // One line as given.
    void write(const nlohmann::json& object);
    // Lines go out as they are written; kept for callers that end a run.
    void flush() {}

    // Why the trace stopped, "cannot write the trace file PATH: why"; empty
    // while every line has been written. After the first failure nothing
    // more is written, and a regular file is cut back to its last whole line.
    const std::string& failure() const { return m_failure; }

    static double seconds(std::int64_t t_us) { return static_cast<double>(t_us) / 1e6; }

private:
    TraceWriter(std::string path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    void fail(int error);

    std::string m_path;
    int m_fd = -1;
    // A pipe or socket, whose reader may leave.
    bool m_pipe = false;
    // Bytes of whole lines written so far.
    std::uint64_t m_written = 0;
    std::string m_failure;
};

} // namespace host
