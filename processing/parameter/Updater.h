#pragma once
// The updater of parameter-inertia animations: it writes each animated value into the parameter the
// animation currently drives (through setValue, so the parameter's listeners run) and holds that
// parameter weakly, so a glide whose parameter has gone ends silently. One glide drives one
// parameter at a time: claim refuses a second one while the first is driven.
//
// The driven parameter is guarded by a mutex rather than kept in std::atomic<std::weak_ptr>: the
// standard library's lock-based atomic smart pointer releases its lock after a load with relaxed
// order, so a load on one thread and a store on another are not ordered. None of these calls is
// made on the audio thread (glides asked for there are started from the hand-over thread), and
// each holds the lock only to copy the pointer.

#include <memory>
#include <mutex>

#include "processing/parameter/Parameter.h"

namespace processing::parameter {

template <class T>
class Updater {
public:
    /// Makes `p` the driven parameter when none is (or the previous one is gone); true when `p` is
    /// the driven parameter afterwards. Any thread.
    bool claim(const std::shared_ptr<Parameter>& p)
    {
        std::lock_guard lock(m_mutex);
        if (auto driven = m_target.lock())
            return driven == p;
        m_target = p;
        return true;
    }
    std::shared_ptr<Parameter> getTarget() const
    {
        std::lock_guard lock(m_mutex);
        return m_target.lock();
    }

    /// Writes a value of the running glide. Timer worker thread.
    void update(T value)
    {
        if (auto p = getTarget())
            p->setValue(static_cast<float>(value));
    }

    /// Writes the end value and then lets the parameter go. The write comes first: its listeners
    /// include the connection's handler for the other direction, which must still find the
    /// animation busy and drop its request instead of gliding back.
    void finish(T endValue)
    {
        if (auto p = getTarget())
            p->setValue(static_cast<float>(endValue));
        std::lock_guard lock(m_mutex);
        m_target.reset();
    }

private:
    mutable std::mutex m_mutex;
    std::weak_ptr<Parameter> m_target;
};

}  // namespace processing::parameter
