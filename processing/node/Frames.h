#pragma once
// A block of two float channels (left, right) and a length: the unit of audio that travels through
// the graph. A borrowed block only wraps buffers that belong to someone else (the host's) and never
// allocates or frees them; an owned block allocates its own buffers and frees them when destroyed.

#include <stdexcept>

namespace processing {

/// Raised when a borrowed block is asked to allocate or resize.
class InvalidMemAlloc : public std::logic_error {
public:
    InvalidMemAlloc() : std::logic_error("invalid_mem_alloc") {}
};

class Frames {
public:
    /// An owned block without buffers (length 0).
    Frames() = default;
    /// A borrowed block over two buffers of `length` samples each.
    Frames(float* left, float* right, int length) noexcept;
    Frames(const Frames&) = delete;
    Frames& operator=(const Frames&) = delete;
    virtual ~Frames();

    /// Gives each channel n new samples (contents undefined). Throws InvalidMemAlloc on a borrowed
    /// block, which stays unchanged. Editing side (never called per block once sizes settled).
    void allocate(int n);
    /// Replaces both channels by new arrays of n samples; old contents are not kept.
    void resize(int n);
    void resizeIfDifferent(int n)
    {
        if (n != m_length)
            resize(n);
    }

    /// Zeroes the first n samples of both channels (limited to the length). Audio thread.
    void clear(int n) noexcept;
    /// Copies the first n samples of `source` and zeroes the rest; takes the source's length first
    /// when it differs (the only case that allocates). Audio thread.
    void copyFrom(const Frames& source, int n);

    /// Points a borrowed block at other buffers of `length` samples; an owned block is left as it
    /// is and false returned. Audio thread.
    bool rebind(float* left, float* right, int length) noexcept
    {
        if (!m_borrowed)
            return false;
        m_channels[0] = left;
        m_channels[1] = right;
        m_length = length;
        return true;
    }

    bool isBorrowed() const noexcept { return m_borrowed; }
    int getLength() const noexcept { return m_length; }
    float* channel(int c) noexcept { return m_channels[c]; }
    const float* channel(int c) const noexcept { return m_channels[c]; }

private:
    void release() noexcept;

    bool m_borrowed = false;
    float* m_channels[2] = {nullptr, nullptr};
    int m_length = 0;
};

}  // namespace processing
