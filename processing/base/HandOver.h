#pragma once
// Work that the audio thread must not do itself (send an event, start a timer, post an idle job,
// write a parameter's text) handed to the hand-over thread through storage reserved in advance.
// An owner makes one HandOver per kind of request, with the action that serves it, on an editing
// thread; the audio thread then only calls request (), which sets a flag and wakes the hand-over
// thread: no allocation, no lock. Requests made before the action ran are served by one run; the
// owner keeps whatever the action needs (a value, a queue of changes) in its own reserved storage.
//
// The hand-over thread is ours: it starts with the first HandOver of the process and is joined
// when the last one ends, so an unloaded module leaves no thread behind. Actions run there one at
// a time, without any lock of ours held.
//
// Threads: construction and destruction on editing threads (or in an action); request from any
// thread, the audio thread included. The destructor waits for its own action when it is running on
// another thread, so an owner that declares its HandOver last (destroyed first) is never reached
// by its action while it is being destroyed.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace processing {

class HandOver {
public:
    using Action = std::function<void()>;

    /// Registers `action` with the hand-over thread (starting it when none runs). Editing thread.
    explicit HandOver(Action action);
    /// Unregisters; waits for the action when it runs on another thread right now.
    ~HandOver();
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

    /// Asks for one run of the action soon, on the hand-over thread. Any thread; lock-free,
    /// allocates nothing, never throws.
    void request() noexcept;
    bool isPending() const noexcept { return (m_word->load(std::memory_order_acquire) & m_bit) != 0; }

    /// Runs every pending action of the process on the calling thread, then returns; for tests and
    /// for code that must see the audio thread's requests served before it goes on.
    static void runPending();
    /// Waits (at most `timeout`) until no action is pending or running; true when that happened.
    static bool waitIdle(std::chrono::milliseconds timeout);

    struct Service;

private:
    friend struct Service;
    Action m_action;
    // The pending flag is one bit of a word the service keeps for 64 handovers: a pass over every
    // handover of the process then reads a few lines of its own, not one line of each owner, which
    // would take the owners' audio state out of the audio thread's cache more the larger the
    // circuits. The word stays where it is as long as the process.
    std::atomic<std::uint64_t>* m_word = nullptr;
    std::uint64_t m_bit = 0;
    std::size_t m_index = 0;  // the service's number of this handover: word m_index / 64
};

}  // namespace processing
