#pragma once
// The graph lock: held by a change transaction for its whole life and by the audio thread around
// each block. A transaction ends on whichever thread drops its last reference, so the lock must be
// released by a thread other than the one that took it; a standard mutex forbids that. The editing
// side is a binary semaphore with the timed waits of a timed mutex (steady clock), so it fits the
// timed-lock helpers and std::unique_lock.
//
// Blocks take it by another door (enterBlock/leaveBlock), built so that a block pays no atomic
// read-modify-write and no fence: it notes that it runs, then looks whether an editor holds or
// wants the graph. An editor, once it holds the editing flag, says so and then has the kernel run a
// full barrier on every thread of the process (membarrier), which stands in for the fence the block
// leaves out: after it, either the editor sees the block's note or the block sees the editor's. The
// editor then waits for a running block to end; a block that finds an editor gives up at once.
// Where the kernel has no such barrier (and under ThreadSanitizer, which cannot see it), both sides
// use ordered atomic operations instead, the cost the block paid before.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace processing {

class GraphLock {
public:
    GraphLock() noexcept { (void)lightBlocks(); }
    GraphLock(const GraphLock&) = delete;
    GraphLock& operator=(const GraphLock&) = delete;

    // --- The editing side (any thread but one inside a block of this lock) ------------------------
    /// Waits without a limit. Editing threads only, never the audio thread.
    void lock();
    /// Fails at once while an editor holds the lock or a block runs.
    bool try_lock();
    bool try_lock_until(std::chrono::steady_clock::time_point deadline);
    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& wait)
    {
        return try_lock_until(std::chrono::steady_clock::now() + wait);
    }
    /// Any thread may release a lock that some editing thread holds.
    void unlock();
    /// True while an editor holds the lock.
    bool isLocked() const;

    // --- The block side: one thread at a time (a plug-in instance's blocks never overlap) ------------
    /// Notes a running block unless an editor holds or wants the lock; false (nothing held) then.
    /// Never waits, never allocates.
    [[gnu::always_inline]] bool enterBlock() noexcept
    {
        if (!noteLightBlock()) [[unlikely]]
            return enterBlockOrdered();
        if (editorPresent()) [[unlikely]] {
            leaveBlock();
            return false;
        }
        return true;
    }
    /// enterBlock in two halves, for a caller that keeps its usual block free of calls. First the
    /// note: false, with nothing noted, while blocks still take the ordered door (enterBlock then).
    [[gnu::always_inline]] bool noteLightBlock() noexcept
    {
        if (!m_light.load(std::memory_order_relaxed)) [[unlikely]]
            return false;
        m_inBlock.store(1, std::memory_order_relaxed);
        // The editor's barrier orders the note before the look: the compiler must keep them in order.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        return true;
    }
    /// Then the look, after a note: true when an editor holds or wants the lock, and the block
    /// must leave (leaveBlock) without touching the graph.
    [[gnu::always_inline]] bool editorPresent() const noexcept
    {
        return m_editing.load(std::memory_order_acquire) != 0;
    }
    /// Ends the block enterBlock let in; wakes an editor waiting for it.
    [[gnu::always_inline]] void leaveBlock() noexcept
    {
        if (!m_light.load(std::memory_order_relaxed)) [[unlikely]] {
            leaveBlockOrdered();
            return;
        }
        leaveLightBlock();
    }
    /// leaveBlock after noteLightBlock: blocks never go back to the ordered door.
    [[gnu::always_inline]] void leaveLightBlock() noexcept
    {
        m_inBlock.store(0, std::memory_order_release);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        // An editor that looked before this store was seen waits on the word and is woken here;
        // one that looks after it sees the block ended (its barrier pairs with this order too).
        if (m_editing.load(std::memory_order_relaxed) != 0) [[unlikely]]
            wakeEditor();
    }

private:
    // The editing flag among editors: taking and releasing it without a waiter is one atomic
    // operation each. Waiters count themselves and sleep on the condition under the mutex; a release
    // that sees a waiter wakes them through the mutex.
    bool tryTake() noexcept
    {
        bool expected = false;
        return m_locked.compare_exchange_strong(expected, true);  // sequentially consistent: see unlock
    }
    void releaseFlag();
    void wakeWaiters();
    /// With the editing flag held: keeps blocks out and waits for a running one to end, until
    /// `deadline` (max: no limit; min: not at all). False, with blocks let in again, when one still runs.
    bool claimFromBlocks(std::chrono::steady_clock::time_point deadline);
    bool enterBlockOrdered() noexcept;
    void leaveBlockOrdered() noexcept;
    void wakeEditor() noexcept;

    /// Whether blocks take the light door: the process registered for the kernel's barrier (once,
    /// at the first lock made, off the audio thread; the same answer for every lock from then on).
    static bool lightBlocks() noexcept
    {
        static const bool light = registerForBarrier();
        return light;
    }
    static bool registerForBarrier() noexcept;

    // Blocks take the light door: set by the first block, through the ordered one, where the process
    // registered for the barrier (lightBlocks). Until then no block relies on an editor's barrier, so
    // an editor that reads false (sequentially consistent, after its own word) does without it.
    // Written and read by the block side; read by editors. Beside the words a block touches.
    std::atomic<bool> m_light{false};
    std::atomic<bool> m_locked{false};
    std::atomic<int> m_waiters{0};
    // A block runs (1) or not (0): written by the block side only, a futex word editors sleep on.
    std::atomic<std::uint32_t> m_inBlock{0};
    // An editor holds the flag and keeps blocks out (1), or none (0). Written by the editing side.
    std::atomic<std::uint32_t> m_editing{0};
    std::mutex m_mutex;
    std::condition_variable m_released;
};

}  // namespace processing
