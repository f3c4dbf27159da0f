#pragma once
// The time of one call of a body, as the best of several rounds taken one after the other, so that
// a machine busy with other work disturbs a side-by-side comparison as little as it can.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace corvane::bench {

template <class Body>
double nsPerCall(Body body, long calls)
{
    double best = 1e300;
    for (int round = 0; round < 9; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < calls; ++i) {
            body();
            benchmark::ClobberMemory();
        }
        const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count() / static_cast<double>(calls));
    }
    return best;
}

}  // namespace corvane::bench
