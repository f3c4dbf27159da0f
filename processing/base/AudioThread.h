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
// Blocks register once: a plug-in instance keeps one entry of a second table (BlockMark) for the
// thread that runs its blocks, claimed at its first block and re-pointed when the host moves its
// blocks to another thread, so a block (BlockScope) marks its thread without an atomic
// read-modify-write. An instance's blocks never run at once (the host calls them one after the
// other), so only the thread running the instance's block writes its entry. A block knows its
// thread is the last block's by the thread pointer register (threadKey), without asking for its id.
//
// Threads: any thread; a mark belongs to the thread that made it.

#include <atomic>
#include <cstdint>
#include <thread>

#if !(defined(__x86_64__) && defined(__GLIBC__))
#include <pthread.h>
#endif

namespace processing {

namespace detail {

/// One mark: the thread that holds it (none: free) and its scope depth.
struct AudioThreadEntry {
    std::atomic<std::thread::id> thread{};
    // Written only by the thread named in `thread`; read by it, and (block entries) by a thread
    // named a moment before, hence atomic, with plain loads and stores.
    std::atomic<int> depth{0};
};

inline constexpr unsigned kAudioThreadEntries = 64;
inline AudioThreadEntry g_audioThreadEntries[kAudioThreadEntries];
/// The entries plug-in instances keep for the threads of their blocks (BlockMark).
inline constexpr unsigned kBlockEntries = 32;
inline AudioThreadEntry g_blockEntries[kBlockEntries];
/// The entry the last scope took: a host's audio thread usually finds its entry free there again,
/// so a block costs one look and one exchange instead of a walk over the table.
inline std::atomic<unsigned> g_audioThreadHint{0};

}  // namespace detail

class AudioThread {
    using Entry = detail::AudioThreadEntry;

public:
    /// True while the calling thread is inside a Scope or a BlockScope.
    static bool isCurrent() noexcept
    {
        const std::thread::id self = std::this_thread::get_id();
        const unsigned hint = detail::g_audioThreadHint.load(std::memory_order_relaxed) % detail::kAudioThreadEntries;
        if (detail::g_audioThreadEntries[hint].thread.load(std::memory_order_relaxed) == self)
            return true;
        for (const Entry& entry : detail::g_blockEntries)
            if (entry.thread.load(std::memory_order_relaxed) == self && entry.depth.load(std::memory_order_relaxed) > 0)
                return true;
        for (const Entry& entry : detail::g_audioThreadEntries)
            if (entry.thread.load(std::memory_order_relaxed) == self)
                return true;
        return false;
    }

    /// A value that tells the calling thread from every other running thread, read without a call.
    /// On x86-64 with glibc the thread pointer is the thread's descriptor, the very value its id
    /// holds: a thread started later in an ended one's place has that one's id as well.
    [[gnu::always_inline]] static std::uintptr_t threadKey() noexcept
    {
#if defined(__x86_64__) && defined(__GLIBC__)
        return reinterpret_cast<std::uintptr_t>(__builtin_thread_pointer());
#else
        return static_cast<std::uintptr_t>(pthread_self());
#endif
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

    /// One plug-in instance's registration for the thread of its blocks; released with it (no
    /// block of the instance may run then). Used only by the instance's blocks, one at a time.
    class BlockMark {
    public:
        BlockMark() = default;
        ~BlockMark() { release(); }
        BlockMark(const BlockMark&) = delete;
        BlockMark& operator=(const BlockMark&) = delete;
        void release() noexcept
        {
            if (m_entry != nullptr)
                m_entry->thread.store(std::thread::id{}, std::memory_order_release);
            m_entry = nullptr;
            m_threadKey = 0;
            m_claimTried = false;
        }
        /// The thread of the instance's last block (none before its first). Any thread.
        std::thread::id lastThread() const noexcept { return m_lastThread.load(std::memory_order_relaxed); }

    private:
        friend class AudioThread;
        Entry* m_entry = nullptr;
        std::uintptr_t m_threadKey = 0;  // threadKey of the thread m_entry names (0: none, or no entry)
        bool m_claimTried = false;       // every block entry was taken: the blocks use a Scope
        std::atomic<std::thread::id> m_lastThread{};
    };

    /// Marks the calling thread for one block of the instance that owns `mark`: through its kept
    /// entry (claimed at the first block, re-pointed to this thread when the host moved the
    /// blocks), or, with every block entry taken, as a Scope does. Block scopes of one mark do not
    /// nest (an instance's block never runs inside another of its blocks).
    class BlockScope {
    public:
        explicit BlockScope(BlockMark& mark) noexcept
            : m_entry(enterBlock(mark)), m_scope(m_entry == nullptr ? enter() : nullptr)
        {
        }
        ~BlockScope()
        {
            if (m_entry != nullptr)
                m_entry->depth.store(0, std::memory_order_relaxed);
            else
                leave(m_scope);
        }
        BlockScope(const BlockScope&) = delete;
        BlockScope& operator=(const BlockScope&) = delete;

    private:
        Entry* m_entry;
        Entry* m_scope;
    };

    /// The first step of a BlockScope alone, for a caller that keeps its usual block free of calls:
    /// marks the block of `mark`'s instance when it runs on the thread of the last block (true), or
    /// marks nothing (false: the caller takes a BlockScope instead). endKnownBlock ends a marked one.
    [[gnu::always_inline]] static bool enterKnownBlock(BlockMark& mark) noexcept
    {
        // A key is noted only with an entry (0 for none, which no thread's key is).
        if (mark.m_threadKey != threadKey()) [[unlikely]]
            return false;
        // The thread of the last block: its entry names it still. Blocks never nest: a block
        // entry's depth is 1 inside a block, 0 between.
        mark.m_entry->depth.store(1, std::memory_order_relaxed);
        return true;
    }
    [[gnu::always_inline]] static void endKnownBlock(BlockMark& mark) noexcept
    {
        mark.m_entry->depth.store(0, std::memory_order_relaxed);
    }

private:
    /// Only the thread named by the entry writes its depth: a load and a store, no locked operation.
    static int addDepth(Entry& entry, int step) noexcept
    {
        const int depth = entry.depth.load(std::memory_order_relaxed) + step;
        entry.depth.store(depth, std::memory_order_relaxed);
        return depth;
    }

    [[gnu::always_inline]] static Entry* enterBlock(BlockMark& mark) noexcept
    {
        if (!enterKnownBlock(mark)) [[unlikely]]
            return enterBlockFromNewThread(mark);
        return mark.m_entry;
    }

    /// enterBlock on a thread other than the last block's, or without an entry: claims one or
    /// points it at this thread.
    [[gnu::noinline]] static Entry* enterBlockFromNewThread(BlockMark& mark) noexcept
    {
        const std::thread::id self = std::this_thread::get_id();
        if (mark.m_lastThread.load(std::memory_order_relaxed) != self)
            mark.m_lastThread.store(self, std::memory_order_relaxed);
        Entry* entry = mark.m_entry;
        if (entry == nullptr) {
            if (mark.m_claimTried)
                return nullptr;
            mark.m_claimTried = true;
            for (Entry& candidate : detail::g_blockEntries) {
                std::thread::id none{};
                if (candidate.thread.compare_exchange_strong(none, self, std::memory_order_acquire,
                                                             std::memory_order_relaxed)) {
                    mark.m_entry = &candidate;
                    break;
                }
            }
            entry = mark.m_entry;
            if (entry == nullptr)
                return nullptr;
        } else if (entry->thread.load(std::memory_order_relaxed) != self) {
            // The host moved the instance's blocks to this thread; the last one ended on the other.
            entry->thread.store(self, std::memory_order_relaxed);
        }
        mark.m_threadKey = threadKey();
        entry->depth.store(1, std::memory_order_relaxed);
        return entry;
    }

    static Entry* enter() noexcept
    {
        const std::thread::id self = std::this_thread::get_id();
        const unsigned hint = detail::g_audioThreadHint.load(std::memory_order_relaxed) % detail::kAudioThreadEntries;
        Entry& hinted = detail::g_audioThreadEntries[hint];
        std::thread::id holder = hinted.thread.load(std::memory_order_relaxed);
        if (holder == self) {
            addDepth(hinted, 1);
            return &hinted;
        }
        // A free hinted entry is taken at once. Should this thread hold another entry (a nested
        // scope after another thread moved the hint), it holds two for a while: each scope
        // releases its own, and isCurrent finds either.
        if (holder == std::thread::id{} &&
            hinted.thread.compare_exchange_strong(holder, self, std::memory_order_acquire, std::memory_order_relaxed)) {
            hinted.depth.store(1, std::memory_order_relaxed);
            return &hinted;
        }
        for (Entry& entry : detail::g_audioThreadEntries) {
            if (entry.thread.load(std::memory_order_relaxed) == self) {
                addDepth(entry, 1);
                return &entry;
            }
        }
        for (Entry& entry : detail::g_audioThreadEntries) {
            std::thread::id none{};
            if (entry.thread.compare_exchange_strong(none, self, std::memory_order_acquire, std::memory_order_relaxed)) {
                entry.depth.store(1, std::memory_order_relaxed);
                detail::g_audioThreadHint.store(static_cast<unsigned>(&entry - detail::g_audioThreadEntries),
                                                std::memory_order_relaxed);
                return &entry;
            }
        }
        return nullptr;
    }

    static void leave(Entry* entry) noexcept
    {
        if (entry != nullptr && addDepth(*entry, -1) == 0)
            entry->thread.store(std::thread::id{}, std::memory_order_release);
    }
};

}  // namespace processing
