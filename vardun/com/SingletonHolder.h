#pragma once
// A process-wide object created with new on first use and destroyed at exit (or when the module is
// unloaded). A use after its destruction raises std::logic_error "Dead Reference Detected".
// Any thread: a host may create instances on two threads at once, so the first use is guarded and
// exactly one object is made; later uses only read an atomic pointer.

#include <atomic>
#include <chrono>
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
    /// Calls `use` with the object if it exists now, as existing() finds it, and keeps destroy() from
    /// deleting it until `use` has returned. For a short call from a thread that does not own the
    /// object (a wake posted from the audio thread while the module unloads). Never waits.
    template <typename Use>
    static void withExisting(Use&& use) noexcept
    {
        // Counted before the pointer is read, and destroy() clears the pointer before it reads the
        // count (both in the one total order): either this finds no object, or destroy() sees the
        // count and waits for this call to leave.
        s_users.fetch_add(1, std::memory_order_seq_cst);
        T* object = s_instance.load(std::memory_order_seq_cst);
        if (object == nullptr)
            object = dyingHere();
        if (object != nullptr)
            use(*object);
        s_users.fetch_sub(1, std::memory_order_release);
    }

    /// Destroys the object (registered with atexit at its creation; a test may call it itself).
    /// existing() stops finding it on other threads before its destructor runs; instance() still
    /// hands it out until the destructor has returned. Later uses throw. A call of withExisting() on
    /// another thread that found the object is waited for, at most about a second (a thread of ours
    /// preempted inside it); past that the object is left undeleted rather than freed under it.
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
            s_instance.store(nullptr, std::memory_order_seq_cst);
            s_destroyed = true;
        }
        if (dying != nullptr && !usersLeft()) {
            s_dying.store(nullptr, std::memory_order_release);
            return;
        }
        delete dying;
        s_dying.store(nullptr, std::memory_order_release);
    }

private:
    /// Whether every withExisting() call of another thread has left (those of this thread cannot be
    /// inside one now).
    static bool usersLeft() noexcept
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (s_users.load(std::memory_order_seq_cst) != 0) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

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
    static inline std::atomic<int> s_users{0};  // withExisting() calls under way
};

}  // namespace vardun::com
