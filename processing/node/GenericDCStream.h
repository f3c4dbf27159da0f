#pragma once
// Two-channel ring buffer with which a node mixes inputs that arrive with different latencies: each
// input is added at an offset (the latency it lacks) and the sum is read back in order. The ring
// holds block length + delay samples per channel, so every offset stays inside one ring length.
// add and read run on the audio thread and never allocate; sizing happens when the graph prepares.

#include <algorithm>
#include <cstddef>
#include <memory>

namespace processing {

/// destination[i] += source[i] for i < count. The buffers must not overlap. Written in runs of a
/// fixed length so that the compiler vectorises it at our optimisation level, which vectorises only
/// loops whose trip count is a known multiple of the vector width. Audio thread.
template <class T>
inline void addSamples(T* __restrict destination, const T* __restrict source, int count) noexcept
{
    constexpr int kRun = 16;
    int i = 0;
    for (; i + kRun <= count; i += kRun)
        for (int j = 0; j < kRun; ++j)
            destination[i + j] += source[i + j];
    for (; i < count; ++i)
        destination[i] += source[i];
}

template <class T>
class GenericDCStream {
public:
    GenericDCStream() = default;
    GenericDCStream(const GenericDCStream&) = delete;
    GenericDCStream& operator=(const GenericDCStream&) = delete;

    /// Allocates total samples per channel; total 0 frees. Replaces existing buffers.
    void allocate(int total)
    {
        freeBuffers();
        if (total > 0) {
            auto left = std::make_unique<T[]>(static_cast<std::size_t>(total));
            auto right = std::make_unique<T[]>(static_cast<std::size_t>(total));
            m_channels[0] = std::move(left);
            m_channels[1] = std::move(right);
            m_allocated = total;
        }
    }
    void reallocate(int total) { allocate(total); }

    /// Zeroes both channels over the whole ring.
    void clear() noexcept
    {
        for (auto& c : m_channels)
            if (c)
                std::fill_n(c.get(), m_allocated, T(0));
    }

    /// Resizes the ring for a new delay (same block length) and zeroes it.
    void setDelay(int delay)
    {
        if (delay != m_delay)
            reallocate(m_blockLength + delay);
        m_delay = delay;
        if (hasBuffers())
            clear();
    }

    /// Sizes the ring for a block length and a delay, as the graph's preparation does, and zeroes it.
    void prepare(int blockLength, int delay)
    {
        if (blockLength + delay != m_blockLength + m_delay || !hasBuffers())
            reallocate(blockLength + delay);
        m_blockLength = blockLength;
        m_delay = delay;
        m_position = 0;
        clear();
    }

    /// Adds n samples of both source channels at `offset` samples after the read position. Audio thread.
    void add(const T* left, const T* right, int n, int offset) noexcept
    {
        const int ring = ringLength();
        if (ring <= 0)
            return;
        n = std::min(n, ring);
        const int r = wrap(m_position + offset, ring);
        // At most two contiguous runs: up to the ring's end, then from its start.
        const int first = std::min(n, ring - r);
        addRun(m_channels[0].get() + r, left, first);
        addRun(m_channels[1].get() + r, right, first);
        addRun(m_channels[0].get(), left + first, n - first);
        addRun(m_channels[1].get(), right + first, n - first);
    }

    /// Moves n samples from the read position into the destination (or drops them when it is
    /// null), zeroing what was read, and advances the position. Audio thread.
    void read(int n, T* left, T* right) noexcept
    {
        const int ring = ringLength();
        if (ring <= 0) {
            if (left)
                std::fill_n(left, std::max(n, 0), T(0));
            if (right)
                std::fill_n(right, std::max(n, 0), T(0));
            return;
        }
        int r = wrap(m_position, ring);
        int done = 0;
        while (done < n) {
            const int run = std::min(n - done, ring - r);
            takeRun(m_channels[0].get() + r, left ? left + done : nullptr, run);
            takeRun(m_channels[1].get() + r, right ? right + done : nullptr, run);
            done += run;
            r += run;
            if (r == ring)
                r = 0;
        }
        m_position = r;
    }

    void freeBuffers() noexcept
    {
        m_channels[0].reset();
        m_channels[1].reset();
        m_allocated = 0;
    }

    bool hasBuffers() const noexcept { return m_channels[0] != nullptr; }
    int getBlockLength() const noexcept { return m_blockLength; }
    void setBlockLength(int blockLength) noexcept { m_blockLength = blockLength; }
    int getDelay() const noexcept { return m_delay; }
    int getPosition() const noexcept { return m_position; }
    const T* channel(int c) const noexcept { return m_channels[c].get(); }

private:
    // The ring never reaches past what was allocated, even if block length and delay were changed
    // without a reallocation.
    int ringLength() const noexcept { return std::min(m_blockLength + m_delay, m_allocated); }
    static int wrap(int i, int ring) noexcept { return ((i % ring) + ring) % ring; }
    static void addRun(T* ringAt, const T* source, int count) noexcept { addSamples(ringAt, source, count); }
    static void takeRun(T* ringAt, T* destination, int count) noexcept
    {
        if (destination)
            std::copy_n(ringAt, count, destination);
        std::fill_n(ringAt, count, T(0));
    }

    int m_blockLength = 0;
    int m_delay = 0;
    int m_position = 0;
    std::unique_ptr<T[]> m_channels[2];
    int m_allocated = 0;
};

}  // namespace processing
