#pragma once
// The fundamental frequency of a stretch of mono samples, from its autocorrelation: the period is
// the lag one past the first peak that rises above half the lag-0 value. No state; the frequency
// detector calls it on its worker thread, the scripts on theirs (count² / 2 multiply-adds: never on
// the audio thread).

#include <cstdint>

namespace processing {

/// sampleRate / period in Hz; infinite (for a positive rate) when no period is found (silence, a
/// constant, noise, too short a stretch, count ≤ 0). Reads samples[0 .. count − 1].
double estimatePitch(const float* samples, float sampleRate, std::int32_t count);

}  // namespace processing
