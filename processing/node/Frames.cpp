/*
 * Manages the sample buffers of a two-channel block. Buffers come from BlockMemory and go back
 * with their byte size, which is worked out from m_length, so length and buffers must match
 * whenever release() runs.
 */
#include "processing/node/Frames.h"

#include <algorithm>
#include <cstring>

#include "processing/base/BlockMemory.h"

namespace processing {

Frames::Frames(float* left, float* right, int length) noexcept
    : m_borrowed(true), m_channels{left, right}, m_length(length)
{
}

Frames::~Frames()
{
    release();
}

void Frames::release() noexcept
{
    if (m_borrowed)
        return;
    for (float* c : m_channels)
        BlockMemory::releaseSamples(c, sizeof(float) * static_cast<std::size_t>(m_length));
    m_channels[0] = m_channels[1] = nullptr;
}

void Frames::allocate(int n)
{
    if (m_borrowed)
        throw InvalidMemAlloc();
    if (n < 0)
        n = 0;
    // The channels one after the other in the block memory.
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(n);
    float* left = n ? static_cast<float*>(BlockMemory::allocateSamples(bytes)) : nullptr;
    float* right = nullptr;
    // The old buffers are untouched until both new ones exist, so a failed allocation leaves the
    // block as it was.
    try {
        right = n ? static_cast<float*>(BlockMemory::allocateSamples(bytes)) : nullptr;
    } catch (...) {
        BlockMemory::releaseSamples(left, bytes);
        throw;
    }
    // Must precede the new length: going from 256 to 512 samples, it has to return 1024 bytes per
    // channel, not 2048.
    release();
    m_channels[0] = left;
    m_channels[1] = right;
    m_length = n;
}

void Frames::resize(int n)
{
    if (m_borrowed)
        throw InvalidMemAlloc();
    allocate(n);
}

void Frames::clear(int n) noexcept
{
    n = std::clamp(n, 0, m_length);
    for (float* c : m_channels)
        if (c)
            std::memset(c, 0, sizeof(float) * static_cast<size_t>(n));
}

void Frames::copyFrom(const Frames& source, int n)
{
    // On a borrowed block a differing length makes this throw before anything is copied.
    if (source.m_length != m_length)
        resize(source.m_length);
    n = std::clamp(n, 0, m_length);
    for (int c = 0; c < 2; ++c) {
        if (!m_channels[c])
            continue;
        if (source.m_channels[c])
            std::memcpy(m_channels[c], source.m_channels[c], sizeof(float) * static_cast<size_t>(n));
        else
            std::memset(m_channels[c], 0, sizeof(float) * static_cast<size_t>(n));
        // With length 512 and n 100, the last 412 samples are zeroed.
        std::memset(m_channels[c] + n, 0, sizeof(float) * static_cast<size_t>(m_length - n));
    }
}

}  // namespace processing
