// Runs the real addon-app binary with an argument vector (no shell) and
// collects its exit status and output, for tests of the command itself.
#pragma once

#include "support/exec_args.h"
#include "support/temp_dir.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace test {

struct AppRun {
    int status = -1; // exit status; -1 when it did not exit normally
    std::string out; // standard output and standard error together
    bool timed_out = false;
};

// `extra_env` entries ("NAME=value") come on top of this process's environment.
// A run still going after `timeout` is killed: a hang fails its test at once
// instead of stalling the whole suite.
inline AppRun run_app(const std::vector<std::string>& args, const std::string& output_file,
                      const std::vector<std::string>& extra_env = {},
                      std::chrono::milliseconds timeout = std::chrono::minutes(2))
{
    std::vector<std::string> env_text = environment_with(extra_env);
    std::vector<char*> envp = c_strings(env_text);

    std::vector<std::string> argv_text{ADDON_APP_PATH};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv = c_strings(argv_text);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    AppRun run;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        run.out = "cannot start " + argv_text[0];
        return run;
    }
    int wstatus = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const pid_t done = waitpid(pid, &wstatus, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            run.timed_out = true;
            kill(pid, SIGKILL);
            while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {}
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!run.timed_out && WIFEXITED(wstatus))
        run.status = WEXITSTATUS(wstatus);
    run.out = read_file(output_file);
    if (run.timed_out)
        run.out += "\n[killed after " + std::to_string(timeout.count()) + " ms]";
    return run;
}

// The lines of a command's output, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A copy of the shipped assets/ and scenes/ to break on purpose.
inline void copy_shipped(const TempDir& into)
{
    namespace fs = std::filesystem;
    const fs::path source(ADDON_SOURCE_DIR);
    fs::copy(source / "assets", into.path() / "assets", fs::copy_options::recursive);
    fs::copy(source / "scenes", into.path() / "scenes", fs::copy_options::recursive);
}

} // namespace test
