#pragma once
// A shell command that a native function waits for only until a deadline: the shell runs in a
// process group of its own, so that killing the group at the deadline also ends what the command
// started (a sleep under the shell). os.execute and io.popen use it while a budget runs.
//
// Threads: any; the caller reaps its child (waitShell or killShell).

#include <sys/types.h>

#include <chrono>

namespace vardun::lua::detail {

/// Starts "/bin/sh -c command" in a new process group, its standard output on `output` unless that
/// is -1 (inherited then). The child's id, or -1 with errno set.
pid_t startShell(const char* command, int output) noexcept;

/// Waits for `child` until `deadline`: true with its wait status once it ended (-1 when someone
/// else reaped it, a host that ignores SIGCHLD), false at the deadline (the child still runs).
bool waitShell(pid_t child, std::chrono::steady_clock::time_point deadline, int& status) noexcept;

/// Kills the child's process group and reaps the child.
void killShell(pid_t child) noexcept;

}  // namespace vardun::lua::detail
