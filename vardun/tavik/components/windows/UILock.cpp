#include "vardun/tavik/components/windows/UILock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "vardun/com/dialogs/DialogBackend.h"

namespace vardun::tavik::components {

namespace {

std::recursive_timed_mutex& uiMutex()
{
    static std::recursive_timed_mutex mutex;
    return mutex;
}

thread_local int t_levels = 0;

// The mutex is not fair: a window thread whose units of work follow each other without a pause (a
// slow repaint at 60 Hz) takes it back the moment it let go, and a host thread saving the state
// could wait for many units. So a thread taking its first level lets one that already waits go
// first: it waits until that one was served (or gave up) and only then queues itself.
std::atomic<int> s_waiting{0};
std::atomic<std::uint64_t> s_served{0};

void giveWayToWaiters(std::chrono::steady_clock::time_point deadline)
{
    if (s_waiting.load(std::memory_order_acquire) == 0)
        return;
    const auto served = s_served.load(std::memory_order_acquire);
    while (s_waiting.load(std::memory_order_acquire) > 0 && s_served.load(std::memory_order_acquire) == served &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// One level more for the calling thread: at once when it holds the lock already, else after the
// threads that were waiting before it, before `deadline`.
bool takeLevel(std::chrono::steady_clock::time_point deadline)
{
    auto& mutex = uiMutex();
    if (t_levels > 0) {
        mutex.lock();  // recursive: the thread owns it
        ++t_levels;
        return true;
    }
    giveWayToWaiters(deadline);
    s_waiting.fetch_add(1, std::memory_order_acq_rel);
    bool taken = true;
    if (deadline == std::chrono::steady_clock::time_point::max())
        mutex.lock();
    else
        taken = vardun::com::detail::acquireUntil(mutex, deadline);
    if (taken)
        s_served.fetch_add(1, std::memory_order_acq_rel);
    s_waiting.fetch_sub(1, std::memory_order_acq_rel);
    if (taken)
        ++t_levels;
    return taken;
}

std::chrono::steady_clock::time_point deadlineIn(std::int64_t microseconds)
{
    return std::chrono::steady_clock::now() + vardun::com::LockWaits::effective(microseconds);
}

// Modal boxes and dialogs of the operating-system layer wait for a person: the window thread lets
// go of the UI lock while they run, so a host thread saving the state is not held up by a box.
const bool s_modalHookInstalled = [] {
    vardun::com::setModalLockHooks({&UILock::releaseAll, &UILock::retake});
    return true;
}();

}  // namespace

UILock::Guard::Guard(std::int64_t microseconds, const char* file, int line)
{
    if (!takeLevel(deadlineIn(microseconds)))
        throw vardun::com::DeadLockException("deadlock exception", vardun::com::sourceName(file), std::to_string(line));
}

UILock::Guard::~Guard()
{
    unlock();
}

UILock::Release::Release() noexcept : m_levels(releaseAll()) {}

UILock::Release::~Release()
{
    retake(m_levels);
}

bool UILock::tryLockFor(std::int64_t microseconds)
{
    return takeLevel(deadlineIn(microseconds));
}

void UILock::lock()
{
    takeLevel(std::chrono::steady_clock::time_point::max());
}

void UILock::unlock() noexcept
{
    if (t_levels <= 0)
        return;
    --t_levels;
    uiMutex().unlock();
}

int UILock::heldLevels() noexcept
{
    return t_levels;
}

int UILock::releaseAll() noexcept
{
    const int levels = t_levels;
    while (t_levels > 0)
        unlock();
    return levels;
}

void UILock::retake(int levels)
{
    for (int i = 0; i < levels; ++i)
        lock();
}

}  // namespace vardun::tavik::components
