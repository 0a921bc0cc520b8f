#pragma once

// Programs run as a user runs them, for the tests that need real processes
// beside each other: started with their outputs into files, and waited for
// within a bound, so that one held up fails its test instead of hanging it.

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX has a program declare it; glibc's <unistd.h> does only because g++ asks for GNU's extensions.
extern char** environ; // NOLINT(readability-redundant-declaration)

namespace processes {

// Starts the program (found on PATH unless named with a folder), its
// standard output and error going to the files named, where named. Returns
// its id, or -1.
inline pid_t start(std::vector<std::string> args, const std::string& out, const std::string& err)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!out.empty())
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!err.empty())
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const bool started = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : -1;
}

// Waits for the process to end, for at most `ms` where the system can wait
// on a process with a deadline: one held up (by a pipe it opened, or a lock
// it waits for, say) is killed and tells no status. Returns its exit
// status, or -1.
inline int exitStatusWithin(pid_t pid, int ms)
{
    if (pid <= 0)
        return -1;
    bool ended = true;
#ifdef SYS_pidfd_open
    if (const auto watched = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); watched >= 0) {
        pollfd exited{watched, POLLIN, 0};
        int ready = 0;
        while ((ready = ::poll(&exited, 1, ms)) < 0 && errno == EINTR) { }
        ::close(watched);
        ended = ready != 0;
        if (!ended)
            ::kill(pid, SIGKILL);
    }
#endif
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !ended || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Far longer than any run of ours takes.
constexpr int runBoundMs = 60000;

inline std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace processes
