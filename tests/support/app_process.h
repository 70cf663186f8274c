// The real addon-app binary as a child process that the test controls: made
// under a file-size limit of its own (with SIGXFSZ at its default, as a
// user's shell leaves it), watched while it runs, killed at will.
#pragma once

#include "support/exec_args.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test {

class AppProcess {
public:
    // Output and errors go to `output_file`. A `file_size_limit` is set in
    // the child alone, before it starts the program; `extra_env`
    // ("NAME=value") comes on top of this process's environment; `in_child`
    // runs in the child just before the program starts, under the process
    // id the program will have.
    AppProcess(const std::vector<std::string>& args, const std::string& output_file,
               std::optional<rlim_t> file_size_limit = std::nullopt, const std::vector<std::string>& extra_env = {},
               const std::function<void()>& in_child = {})
    {
        std::vector<std::string> text{ADDON_APP_PATH};
        text.insert(text.end(), args.begin(), args.end());
        std::vector<char*> argv = c_strings(text);
        std::vector<std::string> env_text = environment_with(extra_env);
        std::vector<char*> envp = c_strings(env_text);
        // Opened here: only async-signal-safe calls in the child.
        const int out = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        m_pid = ::fork();
        if (m_pid == 0) {
            if (file_size_limit) {
                rlimit limit{};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = *file_size_limit;
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ::signal(SIGXFSZ, SIG_DFL);
            const int in = ::open("/dev/null", O_RDONLY);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            if (in_child)
                in_child();
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out);
    }
    ~AppProcess()
    {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            wait(std::chrono::seconds(10));
        }
    }
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    pid_t pid() const { return m_pid; }
    bool started() const { return m_pid > 0; }

    // Waits for the end, at most `timeout`; false when it is still running.
    bool wait(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!m_reaped) {
            const pid_t done = ::waitpid(m_pid, &m_wstatus, WNOHANG);
            if (done == m_pid || (done < 0 && errno != EINTR)) {
                m_reaped = true;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void kill_now()
    {
        ::kill(m_pid, SIGKILL);
        wait(std::chrono::seconds(10));
    }
    // The exit status, or -1 when the process did not exit (a signal ended it).
    int status() const { return m_reaped && WIFEXITED(m_wstatus) ? WEXITSTATUS(m_wstatus) : -1; }
    // The signal that ended it, or 0.
    int signal() const { return m_reaped && WIFSIGNALED(m_wstatus) ? WTERMSIG(m_wstatus) : 0; }

private:
    pid_t m_pid = -1;
    int m_wstatus = 0;
    bool m_reaped = false;
};

} // namespace test
