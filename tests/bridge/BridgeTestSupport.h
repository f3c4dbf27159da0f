#pragma once
// What the bridge tests share: a bounded wait on a condition, polled every 5 ms; the children of a
// process that run a program; one block of a ramp through a plug-in.

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramRun.h"

namespace corvane::test {

/// True once `condition` holds; false when `limit` passed first.
template <class Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

/// The children of `parent` running `name` (zombies included), from /proc. A process that ends while
/// its file is read gives an empty text, which is skipped.
inline std::vector<pid_t> childrenNamed(pid_t parent, const std::string& name)
{
    namespace fs = std::filesystem;
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const auto file = entry.path().filename().string();
        if (file.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string text = readFile((entry.path() / "stat").string());
        const auto open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 2 >= text.size())
            continue;
        std::istringstream rest(text.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent && text.substr(open + 1, close - open - 1) == name.substr(0, 15))
            found.push_back(pid_t(std::stol(file)));
    }
    return found;
}

/// One block of 512 frames of a ramp (both channels) through `process(inputs, outputs, frames)`, a
/// plug-in's processReplacing; the peak of its left output.
template <class Process>
float rampBlockPeak(Process&& process)
{
    std::vector<float> left(512), right(512), outL(512, 0.0f), outR(512, 0.0f);
    for (int i = 0; i < 512; ++i)
        left[std::size_t(i)] = right[std::size_t(i)] = 0.5f * float(i % 64) / 64.0f;
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outL.data(), outR.data()};
    process(in, out, 512);
    float peak = 0.0f;
    for (const float v : outL)
        peak = std::max(peak, std::abs(v));
    return peak;
}

}  // namespace corvane::test
