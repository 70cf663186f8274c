#include "host/services/opener.h"

#include "platform/log.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace host {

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
    // Reaped in the background: the opener may keep running (a browser it
    // started) and the main thread must not wait for it.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}

} // namespace host
