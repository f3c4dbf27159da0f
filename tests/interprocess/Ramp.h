#pragma once
// The test sender's signal: a ramp that repeats every 4096 samples, so that any block of it tells
// where in the run it lies.

#include <cstdint>

namespace corvane::test {

inline constexpr int kRampRate = 44100;

inline float rampValue(std::int64_t sample)
{
    return static_cast<float>(sample % 4096) / 4096.0f;
}

}  // namespace corvane::test
