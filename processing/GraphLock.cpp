#include "processing/GraphLock.h"

namespace processing {

void GraphLock::lock()
{
    std::unique_lock guard(m_mutex);
    m_released.wait(guard, [this] { return !m_locked; });
    m_locked = true;
}

bool GraphLock::try_lock()
{
    std::lock_guard guard(m_mutex);
    if (m_locked)
        return false;
    m_locked = true;
    return true;
}

bool GraphLock::try_lock_until(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock guard(m_mutex);
    if (!m_released.wait_until(guard, deadline, [this] { return !m_locked; }))
        return false;
    m_locked = true;
    return true;
}

void GraphLock::unlock()
{
    {
        std::lock_guard guard(m_mutex);
        m_locked = false;
    }
    m_released.notify_one();
}

bool GraphLock::isLocked() const
{
    std::lock_guard guard(m_mutex);
    return m_locked;
}

}  // namespace processing
