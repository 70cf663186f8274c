#include "host/services/opener.h"

#include "platform/log.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace host {
namespace {

// How long an opener is watched for its failure. One that fails does so at
// once (nothing handles the address); one that runs on has started
// something (a browser it may wait for) and is only reaped.
constexpr auto watch_limit = std::chrono::seconds(10);
// How often the frame loop looks at a watched opener.
constexpr std::int64_t watch_step_us = 100'000;

// Reaped in the background: the main thread must not wait for it.
void reap_later(int pid)
{
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}

} // namespace

Opener::~Opener()
{
    for (const auto& started : m_watched)
        reap_later(started.pid);
}

void Opener::open_url(std::string_view url)
{
    m_events.record("open-url", url);
    if (m_mode == OpenerMode::system)
        launch(url);
}

void Opener::open_content(std::string_view path)
{
    m_events.record("open-content", path);
    if (m_mode == OpenerMode::system)
        launch(path);
}

void Opener::launch(std::string_view argument)
{
    std::string arg(argument);
    // The opener would read a leading '-' as one of its options.
    if (arg.empty() || arg.front() == '-') {
        platform::log_warning("not opened (not an address or path): " + arg);
        return;
    }
    std::vector<std::string> argv_text{m_program, arg};
    m_launched.push_back(argv_text);
    std::vector<char*> argv;
    argv.reserve(argv_text.size() + 1);
    for (auto& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // No shell: the argument reaches the program as one argv entry. Its
    // standard streams go to /dev/null so a text browser it may start
    // cannot take over the terminal.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The program ignores SIGXFSZ so that its own writes fail with a line;
    // an ignored signal outlives exec, and the opener is owed the default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, m_program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        platform::log_warning("cannot start " + m_program + ": " + std::strerror(rc));
        return;
    }
    m_watched.push_back({pid, arg, std::chrono::steady_clock::now()});
}

void Opener::deliver(std::int64_t now_us)
{
    m_now_us = now_us;
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(m_watched, [&](const Started& started) {
        int status = 0;
        pid_t ended = 0;
        while ((ended = ::waitpid(started.pid, &status, WNOHANG)) < 0 && errno == EINTR) {}
        if (ended == 0) {
            if (now - started.at < watch_limit)
                return false;
            reap_later(started.pid);
            return true;
        }
        if (ended < 0)
            return true;
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            platform::log_warning("nothing opens " + started.argument + ": " + m_program + " exited with status " +
                                  std::to_string(WEXITSTATUS(status)));
        else if (WIFSIGNALED(status))
            platform::log_warning("nothing opens " + started.argument + ": " + m_program + " ended by signal " +
                                  std::to_string(WTERMSIG(status)));
        return true;
    });
}

FrameNeed Opener::next_need() const
{
    return m_watched.empty() ? FrameNeed::none() : FrameNeed::at(m_now_us + watch_step_us);
}

} // namespace host
