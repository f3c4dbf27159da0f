#include "processing/dspTools/SampleRing.h"

#include <algorithm>

namespace processing {

SampleRing::SampleRing(std::size_t capacity)
    : m_capacity(std::max<std::size_t>(capacity, 2)), m_slots(new std::atomic<float>[m_capacity])
{
    for (std::size_t i = 0; i < m_capacity; ++i)
        m_slots[i].store(0.f, std::memory_order_relaxed);
}

void SampleRing::push(float sample) noexcept
{
    const std::uint64_t index = m_written.load(std::memory_order_relaxed);
    m_started.store(index + 1, std::memory_order_relaxed);
    // Orders the announcement of this write before the slot's new value: a consumer that sees the
    // value also sees the announcement, which is how it detects an overwrite during its copy.
    std::atomic_thread_fence(std::memory_order_release);
    m_slots[index % m_capacity].store(sample, std::memory_order_relaxed);
    m_written.store(index + 1, std::memory_order_release);
}

std::size_t SampleRing::available() const noexcept
{
    const std::uint64_t written = m_written.load(std::memory_order_acquire);
    return static_cast<std::size_t>(std::min<std::uint64_t>(written - m_read, m_capacity));
}

bool SampleRing::pop(float* out, std::size_t count) noexcept
{
    for (;;) {
        const std::uint64_t written = m_written.load(std::memory_order_acquire);
        if (written - m_read > m_capacity)
            m_read = written - m_capacity;  // the older ones are gone
        if (written - m_read < count)
            return false;
        for (std::size_t i = 0; i < count; ++i)
            out[i] = m_slots[(m_read + i) % m_capacity].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        // Every write started since overwrote the index `capacity` below its own: the copy is sound
        // when none of those indices lies in the window.
        const std::uint64_t after = m_started.load(std::memory_order_relaxed);
        if (after <= m_read + m_capacity) {
            m_read += count;
            return true;
        }
        // Overwritten while copying: start again a window's length clear of the producer, so a
        // producer that keeps writing cannot catch the copy again and again.
        m_read = std::max(m_read, after + count - m_capacity);
    }
}

}  // namespace processing
