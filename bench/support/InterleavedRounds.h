#pragma once
// Side-by-side timing: each round times every body once (a fixed number of calls each), the order
// turning by one from round to round, so that a machine busy with other work disturbs all of them
// alike rather than whichever happened to run while it was busy. The figures are the medians of
// the rounds with the quartiles as their spread; a difference between two bodies is taken round by
// round, so that it pairs the times that saw the same machine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <vector>

namespace corvane::bench {

/// A figure of several rounds: the median and the quartiles around it.
struct Spread {
    double median = 0.0;
    double low = 0.0;   // first quartile
    double high = 0.0;  // third quartile
};

inline double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const auto above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

inline Spread spreadOf(const std::vector<double>& values)
{
    return {quantile(values, 0.5), quantile(values, 0.25), quantile(values, 0.75)};
}

/// Nanoseconds per call of `body` over `calls` calls.
template <class Body>
double timeCalls(Body& body, long calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < calls; ++i) {
        body();
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / static_cast<double>(calls);
}

/// Per body, its nanoseconds per call in each of `rounds` rounds (one warm-up round is dropped).
template <class... Bodies>
std::array<std::vector<double>, sizeof...(Bodies)> interleavedRounds(int rounds, long calls, Bodies&... bodies)
{
    constexpr std::size_t count = sizeof...(Bodies);
    std::array<std::vector<double>, count> times;
    for (int round = -1; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < count; ++turn) {
            const std::size_t which = (turn + static_cast<std::size_t>(round + 1)) % count;
            std::size_t index = 0;
            double ns = 0.0;
            ((index++ == which ? (void)(ns = timeCalls(bodies, calls)) : (void)0), ...);
            if (round >= 0)
                times[which].push_back(ns);
        }
    }
    return times;
}

/// Round by round, a[i] - b[i].
inline std::vector<double> differences(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> result;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        result.push_back(a[i] - b[i]);
    return result;
}

}  // namespace corvane::bench
