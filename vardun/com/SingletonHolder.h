#pragma once
// A process-wide object created with new on first use and destroyed at exit (or when the module is
// unloaded). A use after its destruction raises std::logic_error "Dead Reference Detected".
// Any thread: a host may create instances on two threads at once, so the first use is guarded and
// exactly one object is made; later uses only read an atomic pointer.

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vardun::com {

template <typename T>
class SingletonHolder {
public:
    static T& instance()
    {
        if (T* existing = s_instance.load(std::memory_order_acquire))
            return *existing;
        // While its destructor runs the object is still handed out here, as it always was: a
        // destructor that stops timers or windows may reach the singleton again, and must neither
        // wait for the guard nor make a new object.
        if (T* dying = s_dying.load(std::memory_order_acquire))
            return *dying;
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
    /// The object if it exists now: null before its first use and from the moment its destruction
    /// begins, except on the destroying thread (see destroy()). Never makes one, never throws, never
    /// waits: for a caller whose work went with the object (a timer to stop at exit, a wake posted
    /// from the audio thread).
    static T* existing() noexcept
    {
        if (T* existing = s_instance.load(std::memory_order_acquire))
            return existing;
        return dyingHere();
    }

    /// Destroys the object (registered with atexit at its creation; a test may call it itself).
    /// existing() stops finding it on other threads before its destructor runs; instance() still
    /// hands it out until the destructor has returned. Later uses throw.
    static void destroy()
    {
        T* dying = nullptr;
        {
            std::lock_guard lock(s_guard);
            // Handed over before the pointer is cleared: a thread that finds no object in instance()
            // then finds the dying one.
            dying = s_instance.load(std::memory_order_relaxed);
            s_destroyer.store(std::this_thread::get_id(), std::memory_order_relaxed);
            s_dying.store(dying, std::memory_order_release);
            s_instance.store(nullptr, std::memory_order_release);
            s_destroyed = true;
        }
        delete dying;
        s_dying.store(nullptr, std::memory_order_release);
    }

private:
    static T* dyingHere() noexcept
    {
        T* dying = s_dying.load(std::memory_order_acquire);
        if (dying != nullptr && s_destroyer.load(std::memory_order_relaxed) == std::this_thread::get_id())
            return dying;
        return nullptr;
    }

    static inline std::atomic<T*> s_instance{nullptr};
    static inline std::mutex s_guard;  // guards creation, the start of destruction and s_destroyed
    static inline bool s_destroyed = false;
    static inline std::atomic<T*> s_dying{nullptr};  // while its destructor runs, on s_destroyer
    static inline std::atomic<std::thread::id> s_destroyer{};
};

}  // namespace vardun::com
