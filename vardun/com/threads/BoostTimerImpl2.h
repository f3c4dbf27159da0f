#pragma once
// The waiting half of an asynchronous timer: deadline waits on the timer worker thread that tick
// the owner timer (an ITimer, which is the timer template that derives from this class) at its
// initial delay and then at its interval, until the repetition rule, a lost last listener or a stop
// ends it. Every implementation is registered so that stopAllTimers can stop them all at once.
//
// Threads: start and stop come from any thread and are posted to the worker, so they never race the
// handler that re-arms the same wait there; ticks and so all listeners run on the worker thread,
// one at a time. An exception from a listener is caught there and reported.

#include <memory>

namespace vardun::com {

class ITimer;

class BoostTimerImpl2 {
public:
    BoostTimerImpl2();
    virtual ~BoostTimerImpl2();
    BoostTimerImpl2(const BoostTimerImpl2&) = delete;
    BoostTimerImpl2& operator=(const BoostTimerImpl2&) = delete;

    /// Sets the owner's tick counter to 0 and waits its initial delay for the first tick; a wait of
    /// an earlier start ends without ticking. `owner` is kept alive while a wait is pending.
    void start(const std::shared_ptr<ITimer>& owner);
    /// Cancels a pending wait; its handler does nothing. Nothing happens when no wait is pending.
    void stop(const std::shared_ptr<ITimer>& owner);

    struct State;

private:
    friend void stopAllTimers();
    std::shared_ptr<State> m_state;
};

/// The implementation policy of the asynchronous timer template.
class BoostTimermplPolicy2 : public BoostTimerImpl2 {};

/// Stops every live timer implementation: pending waits end without ticking. Any thread; the plug-in
/// object calls it when its last instance goes, before it drops the worker (see WorkerThread).
void stopAllTimers();

}  // namespace vardun::com
