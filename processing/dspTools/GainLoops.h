#pragma once
// The per-sample loops of the gain-type processors (volume, pan, switches, steps), written so that
// the compiler vectorises them: the buffers are declared not to overlap one another, and every
// gain is a value or a buffer of values, never a member read per sample. Each loop computes
// exactly what the plain scalar loop over the same samples computes, sample by sample.
//
// Threads: audio thread; no allocation, no lock.

namespace processing::gainLoops {

/// left[i] *= gain, right[i] *= gain for i below n.
inline void scale(float* __restrict left, float* __restrict right, float gain, int n) noexcept
{
    for (int i = 0; i < n; ++i) {
        left[i] *= gain;
        right[i] *= gain;
    }
}

/// left[i] *= gains[i], right[i] *= gains[i] for i below n.
inline void scale(float* __restrict left, float* __restrict right, const float* __restrict gains, int n) noexcept
{
    for (int i = 0; i < n; ++i) {
        left[i] *= gains[i];
        right[i] *= gains[i];
    }
}

/// left[i] *= leftGain, right[i] *= rightGain for i below n.
inline void scale(float* __restrict left, float* __restrict right, float leftGain, float rightGain, int n) noexcept
{
    for (int i = 0; i < n; ++i) {
        left[i] *= leftGain;
        right[i] *= rightGain;
    }
}

/// outL[i] += gain × inL[i], outR[i] += gain × inR[i] for i below n.
inline void addScaled(float* __restrict outL, float* __restrict outR, const float* __restrict inL,
                      const float* __restrict inR, float gain, int n) noexcept
{
    for (int i = 0; i < n; ++i) {
        outL[i] += gain * inL[i];
        outR[i] += gain * inR[i];
    }
}

/// outL[i] += gains[i] × inL[i], outR[i] += gains[i] × inR[i] for i below n.
inline void addScaled(float* __restrict outL, float* __restrict outR, const float* __restrict inL,
                      const float* __restrict inR, const float* __restrict gains, int n) noexcept
{
    for (int i = 0; i < n; ++i) {
        outL[i] += gains[i] * inL[i];
        outR[i] += gains[i] * inR[i];
    }
}

/// outL[i] = gain × inL[i], outR[i] = gain × inR[i] for i below n.
inline void writeScaled(float* __restrict outL, float* __restrict outR, const float* __restrict inL,
                        const float* __restrict inR, float gain, int n) noexcept
{
    for (int i = 0; i < n; ++i) {
        outL[i] = gain * inL[i];
        outR[i] = gain * inR[i];
    }
}

/// outL[i] = gains[i] × inL[i], outR[i] = gains[i] × inR[i] for i below n.
inline void writeScaled(float* __restrict outL, float* __restrict outR, const float* __restrict inL,
                        const float* __restrict inR, const float* __restrict gains, int n) noexcept
{
    for (int i = 0; i < n; ++i) {
        outL[i] = gains[i] * inL[i];
        outR[i] = gains[i] * inR[i];
    }
}

}  // namespace processing::gainLoops
