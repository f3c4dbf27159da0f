#pragma once
// An animation that is itself a timer: it moves a value from a start to an end value over a duration
// in milliseconds along a tween curve, and hands every value to its updater. Each tick computes the
// value for the wall-clock time since the start, so the timer's interval only sets how often the
// value is applied, not how fast it moves; once the duration is over the animation stops itself and
// applies the end value exactly.
//
// Policies: TimerBase is the timer wrapped by AddListenerForTimer; Tween<T> gives
// `T tween (b, d, c, t)`; Updater<T> gives `update (value)` (apply while running) and
// `finish (endValue)` (apply the end value when the animation stops).
//
// Threads: start and stop from any thread; ticks run on the timer's thread. The values, the
// duration and the clock are atomics, so an owner may retarget a running animation from another
// thread; start, stop and the tick's end decision are serialised by a short lock. The timer keeps
// the animation alive while it waits.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "vardun/com/threads/Stopwatch.h"

namespace vardun::tavik::components {

template <class T, class TimerBase, template <class> class Tween, template <class> class Updater>
class GenericAnimator : public TimerBase, public Tween<T>, public Updater<T> {
public:
    /// Starts, or, when already running, restarts the clock for a move from the current start value
    /// to the current end value.
    void start() override
    {
        if (m_firstStart.exchange(false))
            this->addTickListener([this](void*, const auto&) { tick(); });
        std::lock_guard lock(m_runMutex);
        m_change.store(m_endValue.load() - m_startValue.load());
        m_clock.restart();
        if (this->isRunning())
            return;  // a running animation goes on from the new values
        this->setRepetitions(-1);
        this->takeIntervalAsInitialDelay();
        this->setRunning(true);
        this->store(this->tickCounter(), 0);
        TimerBase::startDriver();
    }

    /// Stops and applies the end value; also when the animation was not running.
    void stop() override
    {
        {
            std::lock_guard lock(m_runMutex);
            stopLocked();
        }
        Updater<T>::finish(m_endValue.load());
    }

    /// Sets a new start and end value (and their change) at once, for an owner that retargets a
    /// running animation from another thread; returns the previous end value.
    T retarget(T startValue, T endValue)
    {
        std::lock_guard lock(m_runMutex);
        m_startValue.store(startValue);
        m_change.store(endValue - startValue);
        return m_endValue.exchange(endValue);
    }

    T getStartValue() const noexcept { return m_startValue.load(); }
    void setStartValue(T v) noexcept { m_startValue.store(v); }
    T getEndValue() const noexcept { return m_endValue.load(); }
    void setEndValue(T v) noexcept { m_endValue.store(v); }
    T getChange() const noexcept { return m_change.load(); }
    void setChange(T v) noexcept { m_change.store(v); }
    /// The last value handed to the updater.
    T getCurrentValue() const noexcept { return m_currentValue.load(); }
    int getDuration() const noexcept { return m_duration.load(); }
    void setDuration(int milliseconds) noexcept { m_duration.store(milliseconds); }

protected:
    /// One step: the value for the elapsed wall-clock time, or the end value once the duration is over.
    void tick()
    {
        T value;
        bool ended = false;
        {
            std::lock_guard lock(m_runMutex);
            const int elapsed = static_cast<int>(m_clock.elapsedNanoseconds() / 1'000'000);
            const int duration = m_duration.load();
            if (elapsed < duration) {
                value = this->tween(m_startValue.load(), duration, m_change.load(), elapsed);
            } else {
                stopLocked();
                ended = true;
                value = m_endValue.load();
            }
        }
        if (ended)
            Updater<T>::finish(value);
        m_currentValue.store(value);
        Updater<T>::update(value);
    }

private:
    void stopLocked()
    {
        this->setRunning(false);
        TimerBase::stopDriver();
        m_clock.reset();
    }

    // Makes the running flag and the driver's state change together: without it a start racing the
    // tick that ends the animation could leave it marked running with no wait pending, frozen.
    // Updaters run outside it, since they may start the animation again.
    std::mutex m_runMutex;
    std::atomic<bool> m_firstStart{true};
    vardun::com::Stopwatch m_clock;
    std::atomic<T> m_startValue{T()};
    std::atomic<T> m_endValue{T()};
    std::atomic<T> m_change{T()};
    std::atomic<T> m_currentValue{T()};
    std::atomic<int> m_duration{0};
};

}  // namespace vardun::tavik::components
