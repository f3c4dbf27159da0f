#pragma once
// The timer service of the window toolkit: every started toolkit timer gets a deadline on the window
// thread's timer list, and the pump ticks the timers that are due. Start and stop requests may come
// from any thread; they are queued and carried out, in the order they were made, when the window
// thread next pumps (so a start followed at once by a stop ends stopped). Deadlines are read from
// the process's Stopwatch clock, so tests step time by hand.
//
// Ownership: the registry holds running timers strongly (a started timer outlives its last outside
// owner until it ends or is stopped), and so do queued requests.
// Threads: startTimer / stopTimer from any thread; everything else on the window thread.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "vardun/com/threads/ITimer.h"

namespace vardun::tavik::components {

class X11TimerImpl {
public:
    using TimerPtr = std::shared_ptr<vardun::com::ITimer>;

    X11TimerImpl();
    virtual ~X11TimerImpl();

    /// Queues a start (a restart of a running timer: its first tick comes after the initial delay again).
    void queueStart(const TimerPtr& timer);
    /// Queues a stop; a timer that is not running is left as it is.
    void queueStop(const TimerPtr& timer);
    /// Makes the calling thread the window thread and lets pumpTimers serve requests and ticks.
    void startPump();
    bool isPumpRunning() const noexcept { return m_pumpRunning; }
    /// Hands the pump to the calling thread: its timers and queued requests are served there from now on.
    void moveWindowThread() noexcept { m_windowThread = std::this_thread::get_id(); }
    /// Forgets every running timer (running flags untouched, no listener called) and stops the pump.
    /// Queued requests stay queued until a pump runs again.
    void stopAll();
    /// Drops every running timer and every queued request, and whatever their release queues in turn
    /// (an owner going with its timer may stop others). For the toolkit's end, while it is whole.
    void releaseAll();

    /// Carries out the queued requests, then ticks every due timer once. A request or a listener that
    /// throws is logged and dropped. Window thread.
    void pumpTimers();
    /// The nearest deadline (Stopwatch nanoseconds), if a timer runs. Window thread.
    std::optional<std::int64_t> nextDeadline() const;

    /// Whether the timer has a deadline (is registered). Window thread.
    bool isRegistered(const TimerPtr& timer) const;
    std::size_t registeredCount() const { return m_registry.size(); }
    /// The thread that started the pump.
    std::thread::id windowThread() const noexcept { return m_windowThread; }

private:
    struct Request {
        bool start;
        TimerPtr timer;
    };
    struct Entry {
        TimerPtr timer;
        std::int64_t deadline;
        std::uint64_t started;  // order of the starts: equal deadlines tick in it
    };

    void processStart(const TimerPtr& timer);
    void processStop(const TimerPtr& timer);
    void tick(const TimerPtr& timer, std::int64_t now);

    // Guards m_requests; taken by any thread that starts or stops a timer and by the pump to take
    // the queue out. No call runs under it.
    std::mutex m_requestLock;
    std::vector<Request> m_requests;
    std::atomic<bool> m_requestsQueued{false};  // set under the lock; lets an idle pump skip it
    // Window thread only: keyed by the timer's identity.
    std::map<const vardun::com::ITimer*, Entry> m_registry;
    std::uint64_t m_starts = 0;
    std::atomic<bool> m_pumpRunning{false};
    std::atomic<std::thread::id> m_windowThread{};
};

}  // namespace vardun::tavik::components
