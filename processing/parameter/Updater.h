#pragma once
// The updater of parameter-inertia animations: it writes each animated value into the parameter the
// animation currently drives (through setValue, so the parameter's listeners run) and holds that
// parameter weakly, so a glide whose parameter has gone ends silently. One glide drives one
// parameter at a time: claim refuses a second one while the first is driven.

#include <atomic>
#include <memory>

#include "processing/parameter/Parameter.h"

namespace processing::parameter {

template <class T>
class Updater {
public:
    /// Makes `p` the driven parameter when none is (or the previous one is gone); true when `p` is
    /// the driven parameter afterwards. Any thread.
    bool claim(const std::shared_ptr<Parameter>& p)
    {
        std::weak_ptr<Parameter> current = m_target.load();
        for (;;) {
            auto driven = current.lock();
            if (driven)
                return driven == p;
            if (m_target.compare_exchange_weak(current, std::weak_ptr<Parameter>(p)))
                return true;
        }
    }
    std::shared_ptr<Parameter> getTarget() const { return m_target.load().lock(); }

    /// Writes a value of the running glide. Timer worker thread.
    void update(T value)
    {
        if (auto p = m_target.load().lock())
            p->setValue(static_cast<float>(value));
    }

    /// Writes the end value and then lets the parameter go. The write comes first: its listeners
    /// include the connection's handler for the other direction, which must still find the
    /// animation busy and drop its request instead of gliding back.
    void finish(T endValue)
    {
        if (auto p = m_target.load().lock())
            p->setValue(static_cast<float>(endValue));
        m_target.store(std::weak_ptr<Parameter>());
    }

private:
    std::atomic<std::weak_ptr<Parameter>> m_target;
};

}  // namespace processing::parameter
