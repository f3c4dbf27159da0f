#pragma once
// Collects the times of timer ticks from the worker thread and lets a test wait for a count with a
// bound (timer tests of several areas).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace corvane::test {

class Ticks {
public:
    using Clock = std::chrono::steady_clock;

    /// A listener that records one tick; valid while this object lives.
    std::function<void()> listener()
    {
        return [this]() {
            std::lock_guard lock(m_mutex);
            m_times.push_back(Clock::now());
            m_changed.notify_all();
        };
    }
    bool waitFor(std::size_t count, std::chrono::milliseconds bound = std::chrono::milliseconds(3000))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, bound, [&] { return m_times.size() >= count; });
    }
    std::vector<Clock::time_point> times()
    {
        std::lock_guard lock(m_mutex);
        return m_times;
    }
    std::size_t count() { return times().size(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Clock::time_point> m_times;
};

}  // namespace corvane::test
