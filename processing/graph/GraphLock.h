#pragma once
// The graph lock: held by a change transaction for its whole life and by the audio thread around
// each block. A transaction ends on whichever thread drops its last reference, so the lock must be
// released by a thread other than the one that took it; a standard mutex forbids that. This is a
// binary semaphore with the timed waits of a timed mutex (steady clock), so it fits the timed-lock
// helpers and std::unique_lock.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace processing {

class GraphLock {
public:
    GraphLock() = default;
    GraphLock(const GraphLock&) = delete;
    GraphLock& operator=(const GraphLock&) = delete;

    /// Waits without a limit. Editing threads only, never the audio thread.
    void lock();
    bool try_lock() { return tryTake(); }
    bool try_lock_until(std::chrono::steady_clock::time_point deadline);
    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& wait)
    {
        return try_lock_until(std::chrono::steady_clock::now() + wait);
    }
    /// Any thread may release a lock that some thread holds.
    void unlock()
    {
        m_locked.store(false);
        // A waiter counted itself before it last tried the flag: either it sees the flag free, or
        // it is counted here and is woken (under the mutex, so it cannot be between its try and
        // its sleep).
        if (m_waiters.load() > 0)
            wakeWaiters();
    }

    bool isLocked() const;

private:
    void wakeWaiters();
    bool tryTake() noexcept
    {
        bool expected = false;
        return m_locked.compare_exchange_strong(expected, true);  // sequentially consistent: see unlock
    }

    // The flag is the lock: taking and releasing it without a waiter is one atomic operation each,
    // which is what the audio thread pays per block. Waiters count themselves and sleep on the
    // condition under the mutex; a release that sees a waiter wakes them through the mutex.
    std::atomic<bool> m_locked{false};
    std::atomic<int> m_waiters{0};
    std::mutex m_mutex;
    std::condition_variable m_released;
};

}  // namespace processing
