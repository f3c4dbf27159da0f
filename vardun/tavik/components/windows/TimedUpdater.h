#pragma once
// Defers work on objects to the window thread: callers on any thread file an object, and each tick
// of one repeating toolkit timer applies the functor to the filed objects once, removing those it
// reports done. The redraw manager parks early window repaints here; the circuit editor keeps its
// knob and switch views in line with the model through it. One process-wide instance per
// instantiation (instance / getInstance).
//
// An object that is not done stays for the next tick: a pass never waits on the window thread.
// Weak references are ordered by the object they refer to, so two references to one object are one
// entry; pairs and tuples compare element by element the same way.
//
// Threads: update from any thread; ticks on the window thread. The functor runs under the updater's
// lock, so it must not call update of the same updater (wake it may).
//
// With UpdaterOnWake a tick passes over the objects only when something may have changed: an update,
// a wake (a producer that marked an object filed earlier, or the functor asking for the next tick)
// or its Due predicate. Between those a tick reads one flag and touches no object, so an open view
// of many still objects costs next to nothing; an object whose owner is gone leaves at the next pass.
//
// With UpdaterBeforePaints<UpdaterOnWake<...>> the updater also passes right before the windows
// paint (PrePaint), when it would pass at a tick then: updaters fed by one change of the model (a
// step that moves a switch mark and turns a knob) then bring it to the screen in one paint, the one
// the first of them asked for, whatever their intervals and the rate the window thread pumps at.
// Its ticks stay: nothing is shown later than without it.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <type_traits>
#include <utility>

#include <boost/signals2/connection.hpp>

#include "vardun/com/SingletonHolder.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/components/windows/PrePaint.h"
#include "vardun/tavik/components/windows/ToolkitTimer.h"

namespace vardun::tavik {

/// Every tick of a repeating toolkit timer passes over the filed objects.
struct UpdaterUsingTimer {
};

/// No source of changes besides updates and wakes.
struct NothingElseDue {
    std::uint32_t operator()() const noexcept { return 0; }
};

/// A tick passes over the filed objects only after an update or a wake since the last pass, or when
/// the revision Due()() answers moved since the last pass (a source that cannot wake the updater,
/// read as one word on the window thread). Until then the timer's ticks are skipped before they
/// reach the updater.
template <class Due = NothingElseDue>
struct UpdaterOnWake {
};

/// An UpdaterOnWake (`Wake`) that also passes before each paint of the windows, when woken or due.
template <class Wake>
struct UpdaterBeforePaints {
};

namespace detail {

template <class T>
struct UpdaterLess {
    bool operator()(const T& a, const T& b) const { return std::less<T>()(a, b); }
};
template <class U>
struct UpdaterLess<std::weak_ptr<U>> {
    bool operator()(const std::weak_ptr<U>& a, const std::weak_ptr<U>& b) const { return a.owner_before(b); }
};
template <class U>
struct UpdaterLess<std::shared_ptr<U>> {
    bool operator()(const std::shared_ptr<U>& a, const std::shared_ptr<U>& b) const { return a.owner_before(b); }
};
template <class... Ts>
struct UpdaterLess<std::tuple<Ts...>> {
    bool operator()(const std::tuple<Ts...>& a, const std::tuple<Ts...>& b) const
    {
        return less(a, b, std::index_sequence_for<Ts...>{});
    }

private:
    template <std::size_t... I>
    static bool less(const std::tuple<Ts...>& a, const std::tuple<Ts...>& b, std::index_sequence<I...>)
    {
        int order = 0;
        // The first element that differs decides.
        ((order == 0 ? (order = compare<Ts>(std::get<I>(a), std::get<I>(b))) : 0), ...);
        return order < 0;
    }
    template <class T>
    static int compare(const T& a, const T& b)
    {
        if (UpdaterLess<T>()(a, b))
            return -1;
        return UpdaterLess<T>()(b, a) ? 1 : 0;
    }
};
template <class Policy>
struct IsOnWake : std::false_type {
};
template <class Due>
struct IsOnWake<UpdaterOnWake<Due>> : std::true_type {
    static std::uint32_t revision() noexcept { return Due()(); }
};
template <class Due>
struct IsOnWake<UpdaterBeforePaints<UpdaterOnWake<Due>>> : IsOnWake<UpdaterOnWake<Due>> {
};
template <class Policy>
struct PassesBeforePaints : std::false_type {
};
template <class Wake>
struct PassesBeforePaints<UpdaterBeforePaints<Wake>> : std::true_type {
    static_assert(IsOnWake<Wake>::value, "only an updater on wake passes before paints");
};

template <class A, class B>
struct UpdaterLess<std::pair<A, B>> {
    bool operator()(const std::pair<A, B>& a, const std::pair<A, B>& b) const
    {
        if (UpdaterLess<A>()(a.first, b.first))
            return true;
        if (UpdaterLess<A>()(b.first, a.first))
            return false;
        return UpdaterLess<B>()(a.second, b.second);
    }
};

}  // namespace detail

template <class T, class F, int Interval, class Policy = UpdaterUsingTimer>
class TimedUpdater {
public:
    using Pending = std::set<T, detail::UpdaterLess<T>>;
    /// Milliseconds between two ticks.
    static constexpr int kInterval = Interval;
    /// Objects a pass hands to the functor under one hold of the lock.
    static constexpr int kPassRun = 32;

    /// Files the pass before paints (UpdaterBeforePaints).
    TimedUpdater()
    {
        if constexpr (detail::PassesBeforePaints<Policy>::value)
            m_beforePaints = components::PrePaint::file([this] { onTimer(); });
    }
    /// Stops the timer and the passes before paints, so neither reaches a destroyed updater (a pass
    /// under way on the window thread is waited for).
    ~TimedUpdater()
    {
        m_beforePaints.cut();
        m_tickConnection.disconnect();
        if (m_timer) {
            m_timer->setTickWanted(nullptr);
            try {
                m_timer->stop();
            } catch (...) {
                // The toolkit may already be gone at exit; its timers went with it.
            }
        }
    }
    TimedUpdater(const TimedUpdater&) = delete;
    TimedUpdater& operator=(const TimedUpdater&) = delete;

    /// The process-wide updater of this instantiation; "Dead Reference Detected" after its destruction.
    static TimedUpdater& instance() { return vardun::com::SingletonHolder<TimedUpdater>::instance(); }
    static TimedUpdater& getInstance() { return instance(); }

    /// Files `object` (once) and makes sure the timer runs. Any thread.
    void update(const T& object)
    {
        auto guard = VARDUN_TIMED_LOCK(m_lock, vardun::com::kLockWaitDefault);
        m_pending.insert(object);
        m_woken.store(true, std::memory_order_release);
        if (!m_timer)
            startTimer(Interval);
    }

    /// Asks for a pass at the next tick (with UpdaterOnWake; the other policy passes at every tick).
    /// Any thread; lock-free, allocates nothing: for a producer that marked an object filed earlier.
    void wake() noexcept { m_woken.store(true, std::memory_order_release); }

    /// One pass over the pending objects: each is handed to the functor once; those done leave.
    /// Objects filed during the pass behind the current one are handled in the same pass. Window
    /// thread: at each tick, and before each paint with UpdaterBeforePaints.
    void onTimer()
    {
        if constexpr (detail::IsOnWake<Policy>::value) {
            // Taken before the pass: a mark made during it wakes the next tick, which sees it.
            const std::uint32_t revision = detail::IsOnWake<Policy>::revision();
            const bool due = revision != m_dueSeen;
            m_dueSeen = revision;
            if (!m_woken.exchange(false, std::memory_order_acq_rel) && !due)
                return;
        }
        // A pass cut short (a functor or the lock threw) leaves the rest to the next tick.
        struct WakeIfCut {
            TimedUpdater& updater;
            int exceptions = std::uncaught_exceptions();
            ~WakeIfCut()
            {
                if (std::uncaught_exceptions() > exceptions)
                    updater.wake();
            }
        } wakeIfCut{*this};
        // The lock is let go after every kPassRun objects, so that producers filing new ones do
        // not wait out a long pass; the pass goes on from the first object not yet handed over.
        std::optional<T> resume;
        for (;;) {
            auto guard = VARDUN_TIMED_LOCK(m_lock, vardun::com::kLockWaitDefault);
            auto next = resume ? m_pending.lower_bound(*resume) : m_pending.begin();
            for (int handed = 0; handed < kPassRun && next != m_pending.end(); ++handed) {
                if (F()(*next))
                    next = m_pending.erase(next);
                else
                    ++next;
            }
            if (next == m_pending.end())
                return;
            resume = *next;
        }
    }

    std::size_t pendingCount() const
    {
        auto guard = VARDUN_TIMED_LOCK(m_lock, vardun::com::kLockWaitDefault);
        return m_pending.size();
    }
    std::shared_ptr<components::ToolkitTimerType> getTimer() const { return m_timer; }

private:
    void startTimer(int interval)
    {
        m_timer = components::ToolkitTimerType::create(interval);
        m_tickConnection = m_timer->addEventListener([this](void*, const components::TimerEvent&) { onTimer(); });
        if constexpr (detail::IsOnWake<Policy>::value)
            m_timer->setTickWanted(&m_tickFilter);
        m_timer->setRepetitions(-1);
        m_timer->start();
    }

    std::shared_ptr<components::ToolkitTimerType> m_timer;
    boost::signals2::scoped_connection m_tickConnection;
    // Guards the pending set and the timer's creation; producers on any thread and the tick take it.
    mutable std::timed_mutex m_lock;
    Pending m_pending;
    std::atomic<bool> m_woken{false};
    std::uint32_t m_dueSeen = 0;  // the Due revision of the last pass; window thread
    const components::ToolkitTimerType::TickWanted m_tickFilter{&TimedUpdater::tickWanted, this};
    components::PrePaint::Filing m_beforePaints;

    /// Whether onTimer would pass now; it reads what it reads, changing nothing.
    static bool tickWanted(const void* self) noexcept
    {
        const auto& updater = *static_cast<const TimedUpdater*>(self);
        if constexpr (detail::IsOnWake<Policy>::value)
            return updater.m_woken.load(std::memory_order_acquire) ||
                   detail::IsOnWake<Policy>::revision() != updater.m_dueSeen;
        return true;
    }
};

}  // namespace vardun::tavik
