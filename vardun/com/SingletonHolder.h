#pragma once
// A process-wide object created with new on first use and destroyed at exit (or when the module is
// unloaded). A use after its destruction raises std::logic_error "Dead Reference Detected".
// Any thread: a host may create instances on two threads at once, so the first use is guarded and
// exactly one object is made; later uses only read an atomic pointer.

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace vardun::com {

template <typename T>
class SingletonHolder {
public:
    static T& instance()
    {
        if (T* existing = s_instance.load(std::memory_order_acquire))
            return *existing;
        std::lock_guard lock(s_guard);
        if (T* existing = s_instance.load(std::memory_order_relaxed))
            return *existing;
        if (s_destroyed)
            throw std::logic_error("Dead Reference Detected");
        T* created = new T();
        s_instance.store(created, std::memory_order_release);
        std::atexit(&destroy);
        return *created;
    }
    /// The object if it exists now: null before its first use and once it was destroyed. Never
    /// makes one, never throws: for a caller whose work went with the object (a timer to stop at exit).
    static T* existing() noexcept { return s_instance.load(std::memory_order_acquire); }

private:
    // The object stays reachable while its destructor runs: a destructor that stops timers or
    // windows may reach the singleton again on this thread, and must neither wait for the guard nor
    // make a new object.
    static void destroy()
    {
        delete s_instance.load(std::memory_order_acquire);
        std::lock_guard lock(s_guard);
        s_instance.store(nullptr, std::memory_order_release);
        s_destroyed = true;
    }

    static inline std::atomic<T*> s_instance{nullptr};
    static inline std::mutex s_guard;  // guards creation, destruction and s_destroyed
    static inline bool s_destroyed = false;
};

}  // namespace vardun::com
