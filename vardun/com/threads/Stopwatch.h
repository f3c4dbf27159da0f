#pragma once
// A stopwatch on the steady clock, for timer and animation code. Tests replace the clock of the
// whole process with one they step by hand (setTestClock), so timed behaviour is checked without
// sleeping. All operations may come from any thread.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace vardun::com {

class Stopwatch {
public:
    /// Nanoseconds of a monotonic clock.
    using NowFunction = std::int64_t (*)();

    /// Starts measuring from now.
    Stopwatch() { restart(); }

    /// Measures from zero again, running.
    void restart() noexcept
    {
        m_startedAt.store(now(), std::memory_order_relaxed);
        m_running.store(true, std::memory_order_release);
    }
    /// Zero and stopped.
    void reset() noexcept
    {
        m_running.store(false, std::memory_order_release);
        m_startedAt.store(0, std::memory_order_relaxed);
    }
    bool isRunning() const noexcept { return m_running.load(std::memory_order_acquire); }

    /// Nanoseconds since the last restart; 0 while stopped.
    std::int64_t elapsedNanoseconds() const noexcept
    {
        if (!isRunning())
            return 0;
        return now() - m_startedAt.load(std::memory_order_relaxed);
    }

    /// The process's clock; nullptr restores the steady clock. Tests only.
    static void setTestClock(NowFunction clock) noexcept { s_clock.store(clock); }

    static std::int64_t now() noexcept
    {
        if (NowFunction clock = s_clock.load(std::memory_order_relaxed))
            return clock();
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private:
    std::atomic<std::int64_t> m_startedAt{0};
    std::atomic<bool> m_running{false};
    static inline std::atomic<NowFunction> s_clock{nullptr};
};

}  // namespace vardun::com
