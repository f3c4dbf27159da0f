#pragma once
// The CPU time another process has used, read from /proc: what a bridge program costs beside the
// host's own thread.

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace corvane::bench {

/// User and system CPU seconds of every thread of process `pid` (fields 14 and 15 of its stat line).
inline double cpuSecondsOf(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return 0.0;
    std::istringstream fields(line.substr(close + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i)
        fields >> skip;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / double(::sysconf(_SC_CLK_TCK));
}

}  // namespace corvane::bench
