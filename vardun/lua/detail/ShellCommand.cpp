/*
 * Runs a shell in its own process group and polls for its end until a deadline; a started child is
 * reaped once, by waitShell returning true or by killShell.
 */
#include "vardun/lua/detail/ShellCommand.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace vardun::lua::detail {

pid_t startShell(const char* command, int output) noexcept
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's id the group's id, so killShell can signal -child.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on descriptor 1 stays open across exec even when `output` itself is
    // close-on-exec.
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    char shell[] = "sh";
    char option[] = "-c";
    char* arguments[] = {shell, option, const_cast<char*>(command), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/bin/sh", &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        errno = spawned;
        return -1;
    }
    return child;
}

bool waitShell(pid_t child, std::chrono::steady_clock::time_point deadline, int& status) noexcept
{
    for (;;) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            return true;
        if (ended < 0 && errno != EINTR) {
            status = -1;
            return true;
        }
        // Tested after waitpid, so a child that has already ended counts even past the deadline.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Call only before the child is reaped: afterwards its id may name another process.
void killShell(pid_t child) noexcept
{
    ::kill(-child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace vardun::lua::detail
