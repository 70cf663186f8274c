#include "host/services/opener.h"

#include "platform/log.h"

#include <cerrno>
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
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, m_program.c_str(), &actions, nullptr, argv.data(), environ);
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
