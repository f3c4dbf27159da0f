#include "processing/graph/GraphLock.h"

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
