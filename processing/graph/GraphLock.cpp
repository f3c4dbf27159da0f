#include "processing/graph/GraphLock.h"

#include <linux/futex.h>
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace processing {

namespace {

/// The kernel's full barrier on every running thread of the process; false when it failed.
bool barrierOnEveryThread() noexcept
{
    return ::syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0;
}

/// Sleeps while `word` holds `expected`, at most `limit` (a spurious or early return is fine: the
/// callers look again).
void waitOnWord(std::atomic<std::uint32_t>& word, std::uint32_t expected, std::chrono::nanoseconds limit) noexcept
{
    const auto ns = limit.count();
    const timespec timeout{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, &timeout, nullptr, 0);
}

// A block that saw the editor's word before it went to sleep wakes it; should a wake still be
// missed, the editor looks again after this long.
constexpr std::chrono::microseconds kLookAgain{500};

}  // namespace

bool GraphLock::registerForBarrier() noexcept
{
#if defined(__SANITIZE_THREAD__)
    return false;  // it cannot see the kernel's barrier and would report the block's data as raced
#else
    const long commands = ::syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    if (commands < 0 || (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0)
        return false;
    // Registered, the process's barrier command cannot fail; one that is tried once here proves it.
    return ::syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0 && barrierOnEveryThread();
#endif
}

void GraphLock::lock()
{
    for (;;) {
        if (!tryTake()) {
            std::unique_lock guard(m_mutex);
            m_waiters.fetch_add(1);
            m_released.wait(guard, [this] { return tryTake(); });
            m_waiters.fetch_sub(1);
        }
        if (claimFromBlocks(std::chrono::steady_clock::time_point::max()))
            return;
    }
}

bool GraphLock::try_lock()
{
    return tryTake() && claimFromBlocks(std::chrono::steady_clock::time_point::min());
}

bool GraphLock::try_lock_until(std::chrono::steady_clock::time_point deadline)
{
    if (!tryTake()) {
        std::unique_lock guard(m_mutex);
        m_waiters.fetch_add(1);
        const bool taken = m_released.wait_until(guard, deadline, [this] { return tryTake(); });
        m_waiters.fetch_sub(1);
        if (!taken)
            return false;
    }
    return claimFromBlocks(deadline);
}

void GraphLock::unlock()
{
    m_editing.store(0, std::memory_order_seq_cst);
    releaseFlag();
}

void GraphLock::releaseFlag()
{
    m_locked.store(false);
    // A waiter counted itself before it last tried the flag: either it sees the flag free, or it is
    // counted here and is woken (under the mutex, so it cannot be between its try and its sleep).
    if (m_waiters.load() > 0)
        wakeWaiters();
}

bool GraphLock::claimFromBlocks(std::chrono::steady_clock::time_point deadline)
{
    m_editing.store(1, std::memory_order_seq_cst);
    // The light door's missing fence: after the barrier a block that has not seen this store yet
    // has made its note seen. Without the kernel's barrier both sides are ordered already.
    if (m_light.load(std::memory_order_seq_cst))
        barrierOnEveryThread();
    while (m_inBlock.load(std::memory_order_seq_cst) != 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            unlock();
            return false;
        }
        const auto left = deadline == std::chrono::steady_clock::time_point::max()
                              ? std::chrono::nanoseconds(kLookAgain)
                              : std::min<std::chrono::nanoseconds>(deadline - now, kLookAgain);
        waitOnWord(m_inBlock, 1, left);
    }
    return true;
}

bool GraphLock::enterBlockOrdered() noexcept
{
    // The first block: from now on editors pay for the barrier, and the next blocks come in lightly.
    if (lightBlocks())
        m_light.store(true, std::memory_order_seq_cst);
    m_inBlock.store(1, std::memory_order_seq_cst);
    if (m_editing.load(std::memory_order_seq_cst) != 0) {
        leaveBlockOrdered();
        return false;
    }
    return true;
}

void GraphLock::leaveBlockOrdered() noexcept
{
    m_inBlock.store(0, std::memory_order_seq_cst);
    if (m_editing.load(std::memory_order_seq_cst) != 0)
        wakeEditor();
}

void GraphLock::wakeEditor() noexcept
{
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&m_inBlock), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void GraphLock::wakeWaiters()
{
    { std::lock_guard guard(m_mutex); }
    m_released.notify_all();
}

bool GraphLock::isLocked() const
{
    return m_locked.load();
}

}  // namespace processing
