#pragma once
// Runs a command line through the shell and collects its output (stdout and stderr) and exit status.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace corvane::test {

struct ProgramRun {
    int status;  ///< the exit status; -1 when the program did not exit normally
    std::string output;
};

inline ProgramRun runCommand(const std::string& command)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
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

}  // namespace corvane::test
