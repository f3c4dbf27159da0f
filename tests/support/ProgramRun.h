#pragma once
// Runs one of our programs for a test: its exit status and everything it wrote (both streams), with
// a bound on its time so that a hung program fails the test instead of reaching CTest's time-out;
// one started to run beside the test; its output's lines; a file's bytes; and a process stopped
// for certain.

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace corvane::test {

struct ProgramRun {
    int status;  // the exit status; -1 when the program did not exit normally
    std::string output;
};

/// Runs a whole command line through the shell (its words are the caller's own, quoted by it), for
/// at most `seconds`.
inline ProgramRun runCommand(const std::string& command, int seconds = 60)
{
    FILE* pipe = popen(("timeout " + std::to_string(seconds) + " " + command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return {-1, {}};
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

/// Starts a whole command line through the shell, which becomes the program (exec), its output
/// dropped; the program's process id, or -1. The caller waits for it or kills it.
inline pid_t startCommand(const std::string& command)
{
    const std::string line = "exec " + command + " >/dev/null 2>&1";
    const char* argv[] = {"/bin/sh", "-c", line.c_str(), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return -1;
    return pid;
}

inline ProgramRun runProgram(const std::string& program, const std::string& arguments, int seconds = 60)
{
    return runCommand(program + " " + arguments, seconds);
}

/// The lines of a program's output, without their line ends.
inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Sends SIGSTOP to `pid` and waits, at most `bound`, until each of its threads has stopped; whether
/// they did. kill() returns before the stop takes hold: the thread chosen to take the signal stops
/// the others only once it runs, and on a loaded machine the others may serve requests meanwhile.
inline bool stopProcess(pid_t pid, std::chrono::milliseconds bound = std::chrono::seconds(5))
{
    if (::kill(pid, SIGSTOP) != 0)
        return false;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    const auto allStopped = [&] {
        std::error_code error;
        bool any = false;
        for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
            const std::string stat = readFile(task.path().string() + "/stat");
            const auto close = stat.rfind(')');
            if (close == std::string::npos || close + 2 >= stat.size())
                continue;  // a thread that ended meanwhile
            const char state = stat[close + 2];
            if (state != 'T' && state != 't')
                return false;
            any = true;
        }
        return !error && any;
    };
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!allStopped()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace corvane::test
