#pragma once
// A timer as its driver sees it: the settings, the running flag and the tick count that the
// timer template keeps, and the tick that the driver (the asynchronous worker, or the window
// toolkit) asks it to send. Timers are held by shared pointers; the interface does not own them.
// The int references are shared with the driver's thread: both sides access them through
// std::atomic_ref<int>, so setting an interval or reading the tick count never races a tick.

namespace vardun::com {

class ITimer {
public:
    /// The tick count since the last start; the driver writes it on its own thread.
    virtual int& tickCounter() = 0;
    virtual void setRunning(bool running) = 0;
    virtual int getTickCount() = 0;
    /// Sends one tick to the listeners, on the calling (driver's) thread.
    virtual void fireTick() = 0;
    virtual void setInterval(int milliseconds) = 0;
    /// -1 means: the same as the interval.
    virtual void setInitialDelay(int milliseconds) = 0;
    virtual int& interval() = 0;
    virtual int& initialDelay() = 0;
    /// Negative: without end; 0 or 1: one tick; n: n ticks.
    virtual int getRepetitions() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void setRepetitions(int repetitions) = 0;
    virtual bool isRunning() = 0;
    virtual bool hasNoListener() = 0;
    /// Whether a tick of this repeating timer has anything to do now; a driver that asks (the window
    /// toolkit's) skips a tick answered false and keeps the timer's pace. On the driver's thread.
    virtual bool wantsTick() { return true; }

protected:
    ~ITimer() = default;
};

}  // namespace vardun::com
