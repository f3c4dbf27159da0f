#pragma once
// Runs one of our programs for a test: its exit status and everything it wrote (both streams), with
// a bound on its time so that a hung program fails the test instead of reaching CTest's time-out;
// one started to run beside the test; its output's lines; and a file's bytes.

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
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

}  // namespace corvane::test
