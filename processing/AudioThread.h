#pragma once
// Tells code that runs on several threads whether it runs for the host's audio callback right now.
// The plug-in object marks its block and event calls with a Scope; code below them that would
// allocate, send an event or take a lock without a bound on the audio thread hands that work over
// (processing::HandOver) when the mark is set, and does it at once otherwise.
//
// The marks sit in a small process-wide table of thread ids rather than in thread-local storage:
// a module loaded with dlopen gets its thread-local block allocated on a thread's first access,
// which would be an allocation in the first block. A thread holds an entry only while inside a
// scope; should every entry be taken, the scope marks nothing and the work is done in place.
//
// Threads: any thread; a mark belongs to the thread that made it.

#include <atomic>
#include <thread>

namespace processing {

namespace detail {

/// One mark: the thread that holds it (none: free) and its scope depth.
struct AudioThreadEntry {
    std::atomic<std::thread::id> thread{};
    int depth = 0;  // only the thread named in `thread` touches it
};

inline AudioThreadEntry g_audioThreadEntries[64];

}  // namespace detail

class AudioThread {
    using Entry = detail::AudioThreadEntry;

public:
    /// True while the calling thread is inside a Scope.
    static bool isCurrent() noexcept
    {
        const std::thread::id self = std::this_thread::get_id();
        for (const Entry& entry : detail::g_audioThreadEntries)
            if (entry.thread.load(std::memory_order_relaxed) == self)
                return true;
        return false;
    }

    /// Marks the calling thread for its lifetime; scopes nest.
    class Scope {
    public:
        Scope() noexcept : m_entry(enter()) {}
        ~Scope() { leave(m_entry); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Entry* m_entry;
    };

private:
    static Entry* enter() noexcept
    {
        const std::thread::id self = std::this_thread::get_id();
        for (Entry& entry : detail::g_audioThreadEntries) {
            if (entry.thread.load(std::memory_order_relaxed) == self) {
                ++entry.depth;
                return &entry;
            }
        }
        for (Entry& entry : detail::g_audioThreadEntries) {
            std::thread::id none{};
            if (entry.thread.compare_exchange_strong(none, self, std::memory_order_acquire, std::memory_order_relaxed)) {
                entry.depth = 1;
                return &entry;
            }
        }
        return nullptr;
    }

    static void leave(Entry* entry) noexcept
    {
        if (entry != nullptr && --entry->depth == 0)
            entry->thread.store(std::thread::id{}, std::memory_order_release);
    }
};

}  // namespace processing
