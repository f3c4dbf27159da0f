#pragma once
// The process-wide UI lock: a recursive timed lock that marks "the window thread is doing UI work
// now". The window thread holds it for one unit of work at a time (one editor call, one pump pass,
// one pass of the main loop) and lets go of it in modal loops (boxes, the input dialog) and around
// calls into the host (automation, window size requests). Another thread that must see the live UI
// (a host saving or loading the state beside the window thread) takes it and so waits for at most
// one unit of UI work; while it holds it the window thread does no UI work.
//
// Rules for users of the lock:
// - Take it with a Guard (timed: DeadLockException "deadlock exception" after the wait) before any
//   other lock that the window thread takes inside a unit of UI work (an editor's lock, a view's
//   tree lock): the UI lock always comes first.
// - Never hold another lock while waiting for it that the window thread may need to finish its unit.
// - Around a call that may block on another thread's UI work (a modal loop, a call into the host)
//   the window thread uses a Release: it lets go of every level the thread holds and takes them
//   back afterwards. A Release on a thread that holds nothing does nothing.
// - The audio thread never takes it.
//
// Any thread. A thread taking its first level lets the threads that were already waiting go first,
// so a waiting thread is not kept out by units of work that follow each other without a pause.

#include <cstdint>

#include "vardun/com/threads/TimedLock.h"

namespace vardun::tavik::components {

class UILock {
public:
    /// The wait of the window thread's own units of work.
    static constexpr std::int64_t kWindowWait = vardun::com::kLockWaitDefault;
    /// The wait of a thread that saves or loads the plug-in state (10 s).
    static constexpr std::int64_t kStateWait = 10'000'000;

    /// Holds the lock for its lifetime (recursive on one thread).
    class Guard {
    public:
        /// Waits at most `microseconds` (shortened in tests by LockWaits), then throws
        /// vardun::com::DeadLockException naming `file` and `line`.
        explicit Guard(std::int64_t microseconds = kWindowWait, const char* file = __builtin_FILE(),
                       int line = __builtin_LINE());
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    };

    /// Lets go of every level the calling thread holds for its lifetime and takes them back at its
    /// end (waiting as long as it takes: holders keep it for one unit of work).
    class Release {
    public:
        Release() noexcept;
        ~Release();
        Release(const Release&) = delete;
        Release& operator=(const Release&) = delete;

    private:
        int m_levels = 0;
    };

    /// Takes one level within `microseconds`; false (nothing taken) when the wait ran out.
    static bool tryLockFor(std::int64_t microseconds);
    /// Takes one level without a deadline: for threads that must have it (the end of a Release).
    static void lock();
    /// Lets go of one level the calling thread holds; nothing when it holds none.
    static void unlock() noexcept;
    /// How many levels the calling thread holds.
    static int heldLevels() noexcept;
    static bool isHeldByThisThread() noexcept { return heldLevels() > 0; }

    /// Lets go of every level the calling thread holds and answers how many that were; retake()
    /// takes as many back. What Release does, for code that cannot use a scope (the modal hook).
    static int releaseAll() noexcept;
    static void retake(int levels);
};

}  // namespace vardun::tavik::components
