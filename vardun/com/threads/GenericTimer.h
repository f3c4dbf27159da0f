#pragma once
// The timer of the in-house library: its settings (interval, initial delay, repetitions), the running
// flag, the tick count and the tick event, over two policies. The event policy fixes the event type
// and builds it for a tick; the timer policy is the driver that waits and calls fireTick, through
// `start (owner)` and `stop (owner)` with the timer's own shared pointer (the asynchronous worker of
// BoostTimermplPolicy2, or the window toolkit). Timers live in shared pointers made by create; a
// started timer is kept alive by its driver while a wait is pending.
//
// Threads: start, stop and the setters may come from any thread; ticks arrive on the driver's thread.
// The int fields are shared with the driver through std::atomic_ref, the flag is atomic.

#include <atomic>
#include <memory>

#include "vardun/com/events/EventSender.h"
#include "vardun/com/threads/ITimer.h"

namespace vardun::com {

template <class EventPolicy, class TimerPolicy>
class GenericTimer : public ITimer,
                     public EventPolicy,
                     public events::EventSender<typename EventPolicy::Event>,
                     public TimerPolicy {
public:
    using Event = typename EventPolicy::Event;

    GenericTimer() = default;
    ~GenericTimer() override { m_self.reset(); }

    /// A timer with the given interval (initial delay −1, repetitions 0, not running).
    static std::shared_ptr<GenericTimer> create(int interval) { return createAs<GenericTimer>(interval); }

    /// The timer as a shared pointer; empty when it was not made by create or is being destroyed.
    std::shared_ptr<GenericTimer> getPtr() const { return m_self.lock(); }

    // --- ITimer ----------------------------------------------------------------------------------
    int& tickCounter() override { return m_tickCounter; }
    void setRunning(bool running) override { m_running.store(running); }
    int getTickCount() override { return load(m_tickCounter); }
    /// Sends the tick event to every listener, on the calling thread.
    void fireTick() override { this->fireEvent(static_cast<void*>(this), EventPolicy::makeEvent(getPtr())); }
    void setInterval(int milliseconds) override { store(m_interval, milliseconds); }
    void setInitialDelay(int milliseconds) override { store(m_initialDelay, milliseconds); }
    int& interval() override { return m_interval; }
    int& initialDelay() override { return m_initialDelay; }
    int getRepetitions() override { return load(m_repetitions); }
    /// Takes the interval as initial delay when that is −1, resets the tick count and starts waiting.
    void start() override
    {
        takeIntervalAsInitialDelay();
        m_running.store(true);
        store(m_tickCounter, 0);
        startDriver();
    }
    /// Clears the running flag and cancels the pending wait; a tick already queued does nothing.
    void stop() override
    {
        m_running.store(false);
        stopDriver();
    }
    void setRepetitions(int repetitions) override { store(m_repetitions, repetitions); }
    bool isRunning() override { return m_running.load(); }
    bool hasNoListener() override { return this->hasNoEventListener(); }
    /// What wantsTick asks: `wanted (context)`, cheap and on the driver's thread.
    struct TickWanted {
        bool (*wanted)(const void*) noexcept;
        const void* context;
    };
    bool wantsTick() override
    {
        const TickWanted* filter = m_tickWanted.load(std::memory_order_acquire);
        return filter == nullptr || filter->wanted(filter->context);
    }
    /// Null for always; the filter must outlive its use (its owner clears it before it goes).
    void setTickWanted(const TickWanted* filter) noexcept { m_tickWanted.store(filter, std::memory_order_release); }

protected:
    template <class Self>
    static std::shared_ptr<Self> createAs(int interval)
    {
        auto timer = std::make_shared<Self>();
        timer->m_self = timer;
        timer->setInterval(interval);
        return timer;
    }

    /// Hands the timer to its driver: wait the initial delay, then tick at the interval.
    void startDriver() { TimerPolicy::start(getPtr()); }
    /// Cancels the driver's pending wait.
    void stopDriver() { TimerPolicy::stop(getPtr()); }

    void takeIntervalAsInitialDelay() noexcept
    {
        int unset = -1;
        std::atomic_ref<int>(m_initialDelay).compare_exchange_strong(unset, load(m_interval));
    }
    static int load(int& field) noexcept { return std::atomic_ref<int>(field).load(); }
    static void store(int& field, int value) noexcept { std::atomic_ref<int>(field).store(value); }

private:
    int m_repetitions = 0;
    int m_interval = 1;
    int m_initialDelay = -1;
    std::weak_ptr<GenericTimer> m_self;
    std::atomic<bool> m_running{false};
    int m_tickCounter = 0;
    std::atomic<const TickWanted*> m_tickWanted{nullptr};
};

}  // namespace vardun::com
