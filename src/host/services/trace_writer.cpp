#include "host/services/trace_writer.h"

namespace host {

TraceWriter::TraceWriter(const std::string& path) : m_path(path), m_out(path, std::ios::out | std::ios::trunc) {}

platform::Result<std::unique_ptr<TraceWriter>> TraceWriter::open(const std::string& path)
{
    std::unique_ptr<TraceWriter> writer(new TraceWriter(path));
    if (!writer->m_out)
        return platform::error("cannot write the trace file " + path);
    return writer;
}

void TraceWriter::write(const LogLine& line)
{
    write(nlohmann::json{{"t", seconds(line.t_us)},
                         {"kind", "log"},
                         {"level", std::string(platform::to_string(line.level))},
                         {"text", line.text}});
}

void TraceWriter::write_host(const HostEvent& event)
{
    write(nlohmann::json{{"t", seconds(event.t_us)}, {"kind", "host"}, {"event", event.event}, {"value", event.value}});
}

void TraceWriter::write(nlohmann::json object, std::int64_t t_us)
{
    if (object.is_object() && !object.contains("t"))
        object["t"] = seconds(t_us);
    write(static_cast<const nlohmann::json&>(object));
}

void TraceWriter::write(const nlohmann::json& object)
{
    if (!m_out)
        return;
    // Invalid UTF-8 in a text must not stop the trace: replace it.
    m_out << object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Line by line, so a crash or a reader following the file sees every line.
    m_out.flush();
}

} // namespace host
