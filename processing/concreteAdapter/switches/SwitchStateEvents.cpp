/*
 * Hands selection changes to the send callback, at once or through a ring filled by push and
 * emptied by sendQueued. The two sides share the slots and two running counters, and each counter
 * has a single writer. A change that finds the ring full is carried over, absorbs later ones and
 * is retried by flush.
 */
#include "processing/concreteAdapter/switches/SwitchStateEvents.h"

#include "processing/base/AudioThread.h"

namespace processing {

SwitchStateEvents::SwitchStateEvents(Send send) : m_send(std::move(send)), m_handOver([this] { sendQueued(); }) {}

void SwitchStateEvents::announce(std::uint32_t oldIndex, std::uint32_t newIndex)
{
    if (!AudioThread::isCurrent()) {
        m_send(oldIndex, newIndex);
        return;
    }
    if (m_hasCarry) {
        // Only the new end moves: a carried 3 to 5 followed by 5 to 2 becomes 3 to 2.
        m_carry.second = newIndex;
        flush();
        return;
    }
    if (!push({oldIndex, newIndex})) {
        m_hasCarry = true;
        m_carry = {oldIndex, newIndex};
    }
}

void SwitchStateEvents::flushCarry() noexcept
{
    if (push(m_carry))
        m_hasCarry = false;
}

bool SwitchStateEvents::push(const Change& change) noexcept
{
    const std::size_t written = m_written.load(std::memory_order_relaxed);
    if (written - m_read.load(std::memory_order_acquire) >= kCapacity)
        return false;
    m_ring[written % kCapacity] = change;
    // Published after the slot is filled, so the acquire load in sendQueued finds a complete pair.
    m_written.store(written + 1, std::memory_order_release);
    m_handOver.request();
    return true;
}

void SwitchStateEvents::sendQueued()
{
    std::size_t read = m_read.load(std::memory_order_relaxed);
    const std::size_t written = m_written.load(std::memory_order_acquire);
    for (; read != written; ++read) {
        const Change change = m_ring[read % kCapacity];
        // Frees the slot for push, hence the copy taken first.
        m_read.store(read + 1, std::memory_order_release);
        m_send(change.first, change.second);
    }
}

}  // namespace processing
