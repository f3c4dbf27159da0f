#include "processing/GraphLock.h"

namespace processing {

void GraphLock::lock()
{
    if (tryTake())
        return;
    std::unique_lock guard(m_mutex);
    m_waiters.fetch_add(1);
    m_released.wait(guard, [this] { return tryTake(); });
    m_waiters.fetch_sub(1);
}

bool GraphLock::try_lock()
{
    return tryTake();
}

bool GraphLock::try_lock_until(std::chrono::steady_clock::time_point deadline)
{
    if (tryTake())
        return true;
    std::unique_lock guard(m_mutex);
    m_waiters.fetch_add(1);
    const bool taken = m_released.wait_until(guard, deadline, [this] { return tryTake(); });
    m_waiters.fetch_sub(1);
    return taken;
}

void GraphLock::unlock()
{
    m_locked.store(false);
    // A waiter counted itself before it last tried the flag: either it sees the flag free, or it is
    // counted here and is woken (under the mutex, so it cannot be between its try and its sleep).
    if (m_waiters.load() > 0) {
        { std::lock_guard guard(m_mutex); }
        m_released.notify_all();
    }
}

bool GraphLock::isLocked() const
{
    return m_locked.load();
}

}  // namespace processing
