#pragma once
// The timed-lock rule every shared object follows: try the lock, else wait for it until a deadline
// on the steady clock, else throw the in-house library's deadlock exception (com/qebError/QebTimedLock.h
// throws the processing layer's). The waits are the product's real values; tests shorten all of them
// at once with LockWaits::setTestDivisor.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "vardun/com/exceptions/Exception.h"
#include "vardun/com/exceptions/SourceName.h"

namespace vardun::com {

/// Lock waits of the product, in microseconds.
inline constexpr std::int64_t kLockWaitDefault = 30'000'000;  // most shared objects
inline constexpr std::int64_t kLockWaitPlugin = 120'000'000;  // the plug-in lock in the audio callback
inline constexpr std::int64_t kLockWaitGraph = 10'000'000;    // the graph lock in the audio callback

class LockWaits {
public:
    /// The wait actually used for a product wait of `microseconds`. Any thread.
    static std::chrono::microseconds effective(std::int64_t microseconds) noexcept
    {
        return std::chrono::microseconds(microseconds / s_divisor.load(std::memory_order_relaxed));
    }
    /// Divides every lock wait of the process; 1 restores the product's values. Tests only.
    static void setTestDivisor(std::int64_t divisor) noexcept { s_divisor.store(divisor < 1 ? 1 : divisor); }

private:
    static inline std::atomic<std::int64_t> s_divisor{1};
};

namespace detail {

/// Takes `lockable` before the steady-clock `deadline`; false when it passed.
template <class Lockable>
bool acquireUntil(Lockable& lockable, std::chrono::steady_clock::time_point deadline)
{
    if (lockable.try_lock())
        return true;
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer does not intercept pthread_mutex_clocklock, which timed waits on the steady
    // clock use: it would take such a lock for never taken and report every access under it. Under
    // it the wait polls try_lock instead; the product build keeps the blocking wait.
    while (std::chrono::steady_clock::now() < deadline) {
        if (lockable.try_lock())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return lockable.try_lock();
#else
    return lockable.try_lock_until(deadline);
#endif
}

template <class Lockable>
bool acquireWithin(Lockable& lockable, std::int64_t microseconds)
{
    if (lockable.try_lock())
        return true;
    return acquireUntil(lockable, std::chrono::steady_clock::now() + LockWaits::effective(microseconds));
}

}  // namespace detail

/// Takes `lockable` within the wait or throws vardun::com::DeadLockException("deadlock exception")
/// naming `file` and `line`. In-house library and editor code.
template <class Lockable>
std::unique_lock<Lockable> timedLock(Lockable& lockable, std::int64_t microseconds, const char* file, int line)
{
    if (!detail::acquireWithin(lockable, microseconds))
        throw DeadLockException("deadlock exception", sourceName(file), std::to_string(line));
    return std::unique_lock<Lockable>(lockable, std::adopt_lock);
}

}  // namespace vardun::com

/// `auto guard = VARDUN_TIMED_LOCK(mutex, wait);` in in-house and editor code.
#define VARDUN_TIMED_LOCK(lockable, microseconds) ::vardun::com::timedLock((lockable), (microseconds), __FILE__, __LINE__)
