#pragma once
// corvane-host's editor mode as a test drives it: the program runs with --commands on pipes; each
// command waits, within a bound, for the program's "done ..." line and hands back what it printed
// on the way. The program is killed and reaped when the session goes.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace corvane::test {

/// Reads the lines a program writes to `fd` up to and including the first that `isLast` accepts;
/// what follows it stays in `buffer` for the next call, and every line read is added to `log` where
/// one is given. Empty when no such line came within `seconds` or the pipe ended first.
inline std::vector<std::string> readLinesUntil(int fd, std::string& buffer, int seconds,
                                               const std::function<bool(const std::string&)>& isLast,
                                               std::string* log = nullptr)
{
    std::vector<std::string> lines;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (true) {
        const auto newline = buffer.find('\n');
        if (newline != std::string::npos) {
            const auto line = buffer.substr(0, newline);
            buffer.erase(0, newline + 1);
            if (log)
                *log += line + "\n";
            lines.push_back(line);
            if (isLast(line))
                return lines;
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0)
            return {};
        char chunk[1024];
        const auto n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return {};
        buffer.append(chunk, std::size_t(n));
    }
}

class HostSession {
public:
    /// Starts `corvane-host editor ARGUMENTS --commands` (words split at blanks); without `commands`
    /// the program runs on its own (`--after`, or until a window's close request).
    explicit HostSession(const std::string& arguments, bool commands = true)
    {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        std::vector<std::string> words = {CORVANE_HOST_PROGRAM, "editor"};
        std::istringstream split(commands ? arguments + " --commands" : arguments);
        for (std::string word; split >> word;)
            words.push_back(word);
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (::posix_spawn(&m_pid, CORVANE_HOST_PROGRAM, &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_to = in[1];
        m_from = out[0];
    }
    ~HostSession()
    {
        if (m_to >= 0)
            ::close(m_to);
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_from >= 0)
            ::close(m_from);
    }
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    bool started() const { return m_pid > 0; }

    /// Lines up to and including the first that starts with `prefix`; empty when none came within
    /// `seconds` (the lines read so far stay in log()).
    std::vector<std::string> readUntil(const std::string& prefix, int seconds = 20, const std::string& orPrefix = {})
    {
        return readLinesUntil(
            m_from, m_buffer, seconds,
            [&](const std::string& line) {
                return line.rfind(prefix, 0) == 0 || (!orPrefix.empty() && line.rfind(orPrefix, 0) == 0);
            },
            &m_log);
    }

    /// Sends one command and returns what the program printed up to its "done"; empty on a time-out
    /// or an "error" answer (the text is in log()).
    std::vector<std::string> command(const std::string& line, int seconds = 20)
    {
        const std::string text = line + "\n";
        if (::write(m_to, text.data(), text.size()) != ssize_t(text.size()))
            return {};
        auto lines = readUntil("done " + line, seconds, "error ");
        if (!lines.empty() && lines.back().rfind("error ", 0) == 0)
            return {};
        return lines;
    }

    /// The exit status once the program ended within `seconds`; -1 otherwise.
    int waitExit(int seconds = 20)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_reaped = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(10'000);
        }
        return -1;
    }

    const std::string& log() const { return m_log; }

private:
    pid_t m_pid = -1;
    int m_to = -1;
    int m_from = -1;
    bool m_reaped = false;
    std::string m_buffer;
    std::string m_log;
};

}  // namespace corvane::test
