#include "host/services/trace_writer.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {

std::string cannot_write(const std::string& path, const std::string& why)
{
    return "cannot write the trace file " + path + ": " + why;
}

#ifndef __EMSCRIPTEN__
// SIGPIPE blocked on this thread while it lives, when `on`.
class PipeSignalHeld {
public:
    explicit PipeSignalHeld(bool on) : m_on(on)
    {
        if (!m_on)
            return;
        sigset_t pending;
        m_was_pending = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        const sigset_t pipe = pipe_only();
        ::pthread_sigmask(SIG_BLOCK, &pipe, &m_old);
    }
    ~PipeSignalHeld()
    {
        if (m_on)
            ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

    // Takes back the SIGPIPE a failed write raised, unless one was there before.
    void take_raised()
    {
        if (!m_on || m_was_pending)
            return;
        const sigset_t pipe = pipe_only();
        const timespec none{};
        while (::sigtimedwait(&pipe, nullptr, &none) < 0 && errno == EINTR) {}
    }

private:
    static sigset_t pipe_only()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        return set;
    }

    bool m_on;
    bool m_was_pending = false;
    sigset_t m_old{};
};
#else
// The browser's files raise no signal.
struct PipeSignalHeld {
    explicit PipeSignalHeld(bool) {}
    void take_raised() {}
};
#endif

} // namespace

platform::Result<std::unique_ptr<TraceWriter>> TraceWriter::open(const std::string& path)
{
    // Non-blocking, so a pipe nobody reads fails at once (ENXIO) instead of
    // holding the start; a pipe with a reader and /dev/stdout work as files.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        return platform::error(
            cannot_write(path, error == ENXIO ? "it is a pipe with no reader" : std::string(std::strerror(error))));
    }
    // Then blocking again: a slow reader is waited for, not a failure.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::unique_ptr<TraceWriter> writer(new TraceWriter(path, fd));
    struct stat st {};
    writer->m_pipe = ::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
    return writer;
}

TraceWriter::~TraceWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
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
    if (!m_failure.empty())
        return;
    // Invalid UTF-8 in a text must not stop the trace: replace it.
    std::string line = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    // Line by line, unbuffered, so a crash or a reader following the file
    // sees every line.
    // A reader that leaves is a failed write (EPIPE), not the end of the
    // program: SIGPIPE is held back around the write on this thread alone,
    // and the one the write raised is taken back, leaving the console's
    // handling as it was.
    PipeSignalHeld held(m_pipe);
    const char* at = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, at, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EPIPE)
                held.take_raised();
            fail(errno);
            return;
        }
        if (n == 0) {
            fail(EIO);
            return;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    m_written += line.size();
}

void TraceWriter::fail(int error)
{
    m_failure = cannot_write(m_path, std::strerror(error));
    // A reader of the file finds whole lines only, up to the failure.
    struct stat st {};
    if (::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode))
        (void)::ftruncate(m_fd, static_cast<off_t>(m_written));
}

} // namespace host
