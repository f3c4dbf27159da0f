#pragma once
// The per-sample loops of the gain-type processors (volume, pan, switches, steps), written so that
// the compiler vectorises them at our optimisation level: the buffers are declared not to overlap
// one another, every gain is a value or a buffer of values (never a member read per sample), and
// the samples go in groups of kLanes with a fixed inner count, then one by one (at -O2 the compiler
// only vectorises a loop that needs no scalar remainder). Each loop computes exactly what the plain
// scalar loop over the same samples computes, sample by sample.
//
// Threads: audio thread; no allocation, no lock.

namespace processing::gainLoops {

inline constexpr int kLanes = 8;

/// left[i] *= gain, right[i] *= gain for i below n.
inline void scale(float* __restrict left, float* __restrict right, float gain, int n) noexcept
{
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int j = 0; j < kLanes; ++j) {
            left[i + j] *= gain;
            right[i + j] *= gain;
        }
    }
    for (; i < n; ++i) {
        left[i] *= gain;
        right[i] *= gain;
    }
}

/// left[i] *= gains[i], right[i] *= gains[i] for i below n.
inline void scale(float* __restrict left, float* __restrict right, const float* __restrict gains, int n) noexcept
{
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int j = 0; j < kLanes; ++j) {
            left[i + j] *= gains[i + j];
            right[i + j] *= gains[i + j];
        }
    }
    for (; i < n; ++i) {
        left[i] *= gains[i];
        right[i] *= gains[i];
    }
}

/// left[i] *= leftGain, right[i] *= rightGain for i below n.
inline void scale(float* __restrict left, float* __restrict right, float leftGain, float rightGain, int n) noexcept
{
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int j = 0; j < kLanes; ++j) {
            left[i + j] *= leftGain;
            right[i + j] *= rightGain;
        }
    }
    for (; i < n; ++i) {
        left[i] *= leftGain;
        right[i] *= rightGain;
    }
}

/// left[i] = 0 + gain × left[i], right[i] = 0 + gain × right[i] for i below n: the first term of a
/// mix onto a cleared block, written over the term's own samples (a product of -0 gives +0, as it
/// does added onto the cleared block).
inline void startMixInPlace(float* __restrict left, float* __restrict right, float gain, int n) noexcept
{
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int j = 0; j < kLanes; ++j) {
            left[i + j] = 0.0f + gain * left[i + j];
            right[i + j] = 0.0f + gain * right[i + j];
        }
    }
    for (; i < n; ++i) {
        left[i] = 0.0f + gain * left[i];
        right[i] = 0.0f + gain * right[i];
    }
}

/// left[i] = 0 + gains[i] × left[i], right[i] = 0 + gains[i] × right[i] for i below n.
inline void startMixInPlace(float* __restrict left, float* __restrict right, const float* __restrict gains,
                            int n) noexcept
{
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int j = 0; j < kLanes; ++j) {
            left[i + j] = 0.0f + gains[i + j] * left[i + j];
            right[i + j] = 0.0f + gains[i + j] * right[i + j];
        }
    }
    for (; i < n; ++i) {
        left[i] = 0.0f + gains[i] * left[i];
        right[i] = 0.0f + gains[i] * right[i];
    }
}

/// outL[i] += gain × inL[i], outR[i] += gain × inR[i] for i below n.
inline void addScaled(float* __restrict outL, float* __restrict outR, const float* __restrict inL,
                      const float* __restrict inR, float gain, int n) noexcept
{
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int j = 0; j < kLanes; ++j) {
            outL[i + j] += gain * inL[i + j];
            outR[i + j] += gain * inR[i + j];
        }
    }
    for (; i < n; ++i) {
        outL[i] += gain * inL[i];
        outR[i] += gain * inR[i];
    }
}

/// outL[i] += gains[i] × inL[i], outR[i] += gains[i] × inR[i] for i below n.
inline void addScaled(float* __restrict outL, float* __restrict outR, const float* __restrict inL,
                      const float* __restrict inR, const float* __restrict gains, int n) noexcept
{
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int j = 0; j < kLanes; ++j) {
            outL[i + j] += gains[i + j] * inL[i + j];
            outR[i + j] += gains[i + j] * inR[i + j];
        }
    }
    for (; i < n; ++i) {
        outL[i] += gains[i] * inL[i];
        outR[i] += gains[i] * inR[i];
    }
}

/// outL[i] = gain × inL[i], outR[i] = gain × inR[i] for i below n.
inline void writeScaled(float* __restrict outL, float* __restrict outR, const float* __restrict inL,
                        const float* __restrict inR, float gain, int n) noexcept
{
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int j = 0; j < kLanes; ++j) {
            outL[i + j] = gain * inL[i + j];
            outR[i + j] = gain * inR[i + j];
        }
    }
    for (; i < n; ++i) {
        outL[i] = gain * inL[i];
        outR[i] = gain * inR[i];
    }
}

/// outL[i] = gains[i] × inL[i], outR[i] = gains[i] × inR[i] for i below n.
inline void writeScaled(float* __restrict outL, float* __restrict outR, const float* __restrict inL,
                        const float* __restrict inR, const float* __restrict gains, int n) noexcept
{
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int j = 0; j < kLanes; ++j) {
            outL[i + j] = gains[i + j] * inL[i + j];
            outR[i + j] = gains[i + j] * inR[i + j];
        }
    }
    for (; i < n; ++i) {
        outL[i] = gains[i] * inL[i];
        outR[i] = gains[i] * inR[i];
    }
}

}  // namespace processing::gainLoops
