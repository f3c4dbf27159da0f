#pragma once
// The sample rate and block size hosted plug-ins are given. A host may load a state before it sets
// its sample rate and block size, and the instance keeps 0 until it does; many plug-ins fail on 0,
// so until then hosted plug-ins get 44100 Hz and 512 frames, in this process and in the bridge.

#include <cstdint>

#include "processing/node/IHostInfo.h"

namespace kel::processing {

inline constexpr float kHostedDefaultSampleRate = 44100.0f;
inline constexpr std::int32_t kHostedDefaultBlockSize = 512;

/// The host's sample rate, or kHostedDefaultSampleRate while it has none.
inline float hostedSampleRate(IHostInfo& host)
{
    const float rate = host.getSampleRate();
    return rate > 0.0f ? rate : kHostedDefaultSampleRate;
}

/// The host's block size, or kHostedDefaultBlockSize while it has none.
inline std::int32_t hostedBlockSize(IHostInfo& host)
{
    const std::int32_t frames = host.getBlockSize();
    return frames > 0 ? frames : kHostedDefaultBlockSize;
}

}  // namespace kel::processing
