#pragma once
// Running one of our programs from an integration test: its exit status and everything it printed
// (standard output and error together).

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace corvane::test {

struct ProgramRun {
    int status;  // the exit status; -1 when it did not exit normally or could not start
    std::string output;
};

/// Runs `program arguments` through the shell (the arguments are the caller's own, quoted by it).
inline ProgramRun runProgram(const std::string& program, const std::string& arguments)
{
    const std::string command = program + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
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
