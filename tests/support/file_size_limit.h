// A limit on the size of any file this process writes, for tests of failed
// writes: tests run as root, so a read-only folder would not stop a write.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace test {

// SIGXFSZ is ignored while it lives, so an oversized write fails with EFBIG
// instead of killing the process; both are restored afterwards. That the
// program ignores the signal itself is shown with a child under its own
// limit (support/app_process.h).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_old_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_old_handler)(int) = SIG_DFL;
};

} // namespace test
