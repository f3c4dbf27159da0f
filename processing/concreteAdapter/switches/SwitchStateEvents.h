#pragma once
// The "switch state" announcements of a switch or step processor. A change made on the audio thread
// is queued in a ring reserved with the processor (256 changes) and sent from the hand-over thread,
// in order; a change made on any other thread is sent at once. Should the ring ever be full, the
// changes that do not fit are merged into one (the first old index, the last new one) and queued as
// soon as there is room, so the last state announced is always the current one.
//
// Threads: announce and flush on the thread that changes the selection (the audio thread, or an
// editing thread under the processor's lock); the queued changes are sent on the hand-over thread.
// The owner declares its SwitchStateEvents after everything `send` uses, so it ends first.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

#include "processing/base/HandOver.h"

namespace processing {

class SwitchStateEvents {
public:
    using Send = std::function<void(std::uint32_t oldIndex, std::uint32_t newIndex)>;
    static constexpr std::size_t kCapacity = 256;

    explicit SwitchStateEvents(Send send);
    SwitchStateEvents(const SwitchStateEvents&) = delete;
    SwitchStateEvents& operator=(const SwitchStateEvents&) = delete;

    /// Sends (old, new), or queues it on the audio thread, where it allocates nothing and throws
    /// nothing; elsewhere it throws what a listener throws.
    void announce(std::uint32_t oldIndex, std::uint32_t newIndex);
    /// Queues a merged change that did not fit before, when there is room now. Audio thread, once
    /// per block.
    void flush() noexcept
    {
        if (m_hasCarry)
            flushCarry();
    }
    /// True while a merged change waits for room (flush has work). Audio thread.
    bool hasCarry() const noexcept { return m_hasCarry; }

private:
    using Change = std::pair<std::uint32_t, std::uint32_t>;

    bool push(const Change& change) noexcept;
    void flushCarry() noexcept;
    void sendQueued();

    // First: what every block looks at, on the object's first line rather than past the ring.
    bool m_hasCarry = false;  // producer only
    Change m_carry{};
    Send m_send;
    std::array<Change, kCapacity> m_ring{};
    std::atomic<std::size_t> m_written{0};  // changes queued so far (producer)
    std::atomic<std::size_t> m_read{0};     // changes sent so far (hand-over thread)
    HandOver m_handOver;  // last: ends first, waiting for a send that is under way
};

}  // namespace processing
