#pragma once
// The number of inputs or outputs a switch or step processor may be created with. A count comes
// from an object address, which a script or a stored circuit may carry: it is checked before
// anything is sized by it.

namespace processing {

inline constexpr int kMinChannels = 1;
inline constexpr int kMaxChannels = 256;

/// Throws vardun::com::exceptions::IllegalArgumentException naming `what` for a count outside
/// kMinChannels..kMaxChannels.
void checkChannelCount(int count, const char* what);

class Frames;

/// The block slots of a cycle in which only `channel` carries a block: `block` there, null in the
/// other of the first `count` slots (a channel beyond `count`, not yet published, gets none).
inline void onlyChannelBlock(Frames** blocks, int count, int channel, Frames& block) noexcept
{
    for (int i = 0; i < count; ++i)
        blocks[i] = i == channel ? &block : nullptr;
}

}  // namespace processing
