#pragma once
// A ring of mono samples from one producer (the audio thread) to one consumer (a worker), without a
// lock: the producer never waits and, when the consumer falls behind, overwrites the oldest samples,
// so the ring always holds the newest `capacity` ones. The consumer takes windows of samples oldest
// first and notices when the producer overwrote a window while it was being copied.
//
// Threads: push on the producer thread only, available and pop on the consumer thread only.
// Neither allocates.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace processing {

class SampleRing {
public:
    explicit SampleRing(std::size_t capacity);
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    /// Producer: appends one sample, overwriting the oldest one when the ring is full.
    void push(float sample) noexcept;

    /// Consumer: how many samples wait (at most the capacity).
    std::size_t available() const noexcept;
    /// Consumer: copies the `count` oldest waiting samples into `out` and removes them; false, with
    /// nothing taken, when fewer wait. `count` must not exceed half the capacity.
    bool pop(float* out, std::size_t count) noexcept;

    std::size_t capacity() const noexcept { return m_capacity; }

private:
    std::size_t m_capacity;
    std::unique_ptr<std::atomic<float>[]> m_slots;
    std::atomic<std::uint64_t> m_started{0};  // samples whose write has begun
    std::atomic<std::uint64_t> m_written{0};  // samples pushed so far
    std::uint64_t m_read = 0;                 // samples the consumer took or skipped; consumer only
};

}  // namespace processing
