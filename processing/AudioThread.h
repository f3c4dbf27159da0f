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

inline constexpr unsigned kAudioThreadEntries = 64;
inline AudioThreadEntry g_audioThreadEntries[kAudioThreadEntries];
/// The entry the last scope took: a host's audio thread usually finds its entry free there again,
/// so a block costs one look and one exchange instead of a walk over the table.
inline std::atomic<unsigned> g_audioThreadHint{0};

}  // namespace detail

class AudioThread {
    using Entry = detail::AudioThreadEntry;

public:
    /// True while the calling thread is inside a Scope.
    static bool isCurrent() noexcept
    {
        const std::thread::id self = std::this_thread::get_id();
        const unsigned hint = detail::g_audioThreadHint.load(std::memory_order_relaxed) % detail::kAudioThreadEntries;
        if (detail::g_audioThreadEntries[hint].thread.load(std::memory_order_relaxed) == self)
            return true;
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
        const unsigned hint = detail::g_audioThreadHint.load(std::memory_order_relaxed) % detail::kAudioThreadEntries;
        Entry& hinted = detail::g_audioThreadEntries[hint];
        std::thread::id holder = hinted.thread.load(std::memory_order_relaxed);
        if (holder == self) {
            ++hinted.depth;
            return &hinted;
        }
        // A free hinted entry is taken at once. Should this thread hold another entry (a nested
        // scope after another thread moved the hint), it holds two for a while: each scope
        // releases its own, and isCurrent finds either.
        if (holder == std::thread::id{} &&
            hinted.thread.compare_exchange_strong(holder, self, std::memory_order_acquire, std::memory_order_relaxed)) {
            hinted.depth = 1;
            return &hinted;
        }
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
                detail::g_audioThreadHint.store(static_cast<unsigned>(&entry - detail::g_audioThreadEntries),
                                                std::memory_order_relaxed);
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
