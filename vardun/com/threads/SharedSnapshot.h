#pragma once
// A shared pointer that one thread replaces while others read it. The standard library's atomic
// shared pointer is lock-based and releases its lock after a load with relaxed order, so a load
// and a later store on another thread are not ordered; this one takes its flag with acquire and
// releases it with release on every path. The flag is held only to copy or swap the pointer, and
// a replaced value is released after the flag, so no reader waits out a destructor.

#include <atomic>
#include <memory>
#include <utility>

namespace vardun::com {

template <class T>
class SharedSnapshot {
public:
    SharedSnapshot() = default;
    explicit SharedSnapshot(std::shared_ptr<T> value) : m_value(std::move(value)) {}
    SharedSnapshot(const SharedSnapshot&) = delete;
    SharedSnapshot& operator=(const SharedSnapshot&) = delete;

    std::shared_ptr<T> load() const noexcept
    {
        Hold hold(m_busy);
        return m_value;
    }

    void store(std::shared_ptr<T> value) noexcept
    {
        {
            Hold hold(m_busy);
            m_value.swap(value);
        }
        // `value` now holds the replaced pointer and lets it go here, outside the flag.
    }

private:
    struct Hold {
        explicit Hold(std::atomic_flag& f) noexcept : flag(f)
        {
            // Spinning, not sleeping: the flag is held for a pointer copy, and an audio thread
            // that reads must not be put to sleep by the kernel.
            while (flag.test_and_set(std::memory_order_acquire))
                while (flag.test(std::memory_order_relaxed)) {
                }
        }
        ~Hold() { flag.clear(std::memory_order_release); }
        std::atomic_flag& flag;
    };

    mutable std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
    std::shared_ptr<T> m_value;
};

}  // namespace vardun::com
