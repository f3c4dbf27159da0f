#pragma once
// An X server of a test's own (Xvfb): real X input sent through XTest moves that server's only
// pointer and goes to whatever window is under it, so a test that clicks or turns the wheel must not
// share its server with other tests. The server picks a free display number itself (-displayfd) and
// writes it once it accepts clients; the start is given up after a bounded wait, with the reason in
// error(). The server is ended (SIGTERM, SIGKILL if it outlives a short wait, then reaped) when the
// object goes.
//
// DisplayOverride points DISPLAY at such a server while it lives, for code that opens "the" display
// (the toolkit, our dialogs); the previous value comes back at its end.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

extern char** environ;

namespace corvane::test {

class PrivateXServer {
public:
    /// Starts `Xvfb -displayfd FD -screen 0 SCREEN -nolisten tcp -noreset`; waits at most
    /// `waitSeconds`. The server lives until the test ends: without -noreset it resets each time
    /// its last client leaves, and a client connecting then is dropped (SIGPIPE on its next write).
    explicit PrivateXServer(const std::string& screen = "800x600x24", int waitSeconds = 10)
    {
        int fds[2];
        if (::pipe(fds) != 0) {
            m_error = "no pipe for the display number";
            return;
        }
        // The server gets the display pipe as descriptor 3 and nothing else of ours: a server that
        // outlives a crashed test must not hold the test's output open (ctest waits for its end).
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addclosefrom_np(&actions, 4);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (::posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (m_pid <= 0) {
            ::close(fds[0]);
            m_error = "Xvfb could not be started";
            return;
        }
        std::string number;
        bool complete = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
        while (!complete) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{fds[0], POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0)
                break;
            char c = 0;
            if (::read(fds[0], &c, 1) != 1)
                break;  // the server ended before it was ready
            if (c == '\n')
                complete = !number.empty();
            else
                number += c;
        }
        ::close(fds[0]);
        if (complete)
            m_name = ":" + number;
        else
            m_error = "Xvfb gave no display number within " + std::to_string(waitSeconds) + " s";
    }
    ~PrivateXServer()
    {
        if (m_pid <= 0)
            return;
        // Xvfb notes a SIGTERM in a flag and can miss it when it arrives just before the server
        // sleeps (its next timer may be minutes away): after a bounded wait it is killed.
        ::kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                return;
            }
            ::usleep(10'000);
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool ok() const { return !m_name.empty(); }
    /// ":N", or empty when the server did not come up.
    const std::string& name() const { return m_name; }
    /// Why the server did not come up; empty when it did.
    const std::string& error() const { return m_error; }

private:
    pid_t m_pid = -1;
    std::string m_name;
    std::string m_error;
};

class DisplayOverride {
public:
    explicit DisplayOverride(const std::string& name)
    {
        if (const char* previous = std::getenv("DISPLAY")) {
            m_hadPrevious = true;
            m_previous = previous;
        }
        ::setenv("DISPLAY", name.c_str(), 1);
    }
    ~DisplayOverride()
    {
        if (m_hadPrevious)
            ::setenv("DISPLAY", m_previous.c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }
    DisplayOverride(const DisplayOverride&) = delete;
    DisplayOverride& operator=(const DisplayOverride&) = delete;

private:
    bool m_hadPrevious = false;
    std::string m_previous;
};

}  // namespace corvane::test
