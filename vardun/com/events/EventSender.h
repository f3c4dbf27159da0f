#pragma once
// Base of every object that publishes events of type E. Listeners run synchronously on the sender's
// thread in the order they registered; the signal guards its own slot list, so listeners may be
// added and removed from any thread.

#include <functional>
#include <memory>

#include <boost/signals2/signal.hpp>

namespace vardun::com::events {

template <class E>
class EventSender {
public:
    using Listener = std::function<void(void* sender, const E& event)>;
    using Signal = boost::signals2::signal<void(void*, const E&)>;

    virtual ~EventSender() = default;

    /// Connects `listener` after the ones already registered; the returned connection removes it.
    boost::signals2::connection addEventListener(Listener listener)
    {
        return m_signal.connect(typename Signal::slot_type(std::move(listener)));
    }

    /// Like addEventListener, but once `tracked` has died the listener is skipped and disconnected.
    template <class T>
    boost::signals2::connection addTrackedEventListener(Listener listener, const std::weak_ptr<T>& tracked)
    {
        return m_signal.connect(typename Signal::slot_type(std::move(listener)).track_foreign(tracked));
    }

protected:
    /// Sends `event` to every listener with `sender` as the sending object.
    void fireEvent(void* sender, const E& event) { m_signal(sender, event); }
    void fireEvent(const E& event) { m_signal(static_cast<void*>(this), event); }

    Signal& eventSignal() { return m_signal; }

private:
    Signal m_signal;
};

}  // namespace vardun::com::events
