#pragma once
// Base of every object that publishes events of type E. Listeners run synchronously on the sender's
// thread in the order they registered; the signal guards its own slot list, so listeners may be
// added and removed from any thread.
//
// Most senders never get a listener (the nodes, parameters and adapters of a loaded circuit), so the
// signal is made by the first connection, not with the object: an object without listeners costs a
// null pointer, and sending to nobody reads that pointer and nothing else.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

#include <boost/signals2/signal.hpp>

namespace vardun::com::events {

template <class E>
class EventSender {
public:
    using Listener = std::function<void(void* sender, const E& event)>;
    using Signal = boost::signals2::signal<void(void*, const E&)>;

    EventSender() = default;
    EventSender(const EventSender&) = delete;
    EventSender& operator=(const EventSender&) = delete;
    virtual ~EventSender() { delete m_signal.load(std::memory_order_acquire); }

    /// Connects `listener` after the ones already registered; the returned connection removes it.
    boost::signals2::connection addEventListener(Listener listener)
    {
        return signal().connect(typename Signal::slot_type(std::move(listener)));
    }

    /// Like addEventListener, but once `tracked` has died the listener is skipped and disconnected.
    template <class T>
    boost::signals2::connection addTrackedEventListener(Listener listener, const std::weak_ptr<T>& tracked)
    {
        return signal().connect(typename Signal::slot_type(std::move(listener)).track_foreign(tracked));
    }

protected:
    /// Sends `event` to every listener with `sender` as the sending object.
    void fireEvent(void* sender, const E& event)
    {
        if (Signal* s = m_signal.load(std::memory_order_acquire))
            (*s)(sender, event);
    }
    void fireEvent(const E& event) { fireEvent(static_cast<void*>(this), event); }

    /// True when no listener is connected. Never makes the signal.
    bool hasNoEventListener() const
    {
        const Signal* s = m_signal.load(std::memory_order_acquire);
        return s == nullptr || s->empty();
    }
    /// The number of connected listeners. Never makes the signal.
    std::size_t getNumEventListeners() const
    {
        const Signal* s = m_signal.load(std::memory_order_acquire);
        return s == nullptr ? 0 : s->num_slots();
    }

private:
    /// The signal, made by the first caller; a caller that loses the race to make it uses the winner's.
    Signal& signal()
    {
        Signal* s = m_signal.load(std::memory_order_acquire);
        if (s != nullptr)
            return *s;
        auto made = std::make_unique<Signal>();
        if (m_signal.compare_exchange_strong(s, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
            return *made.release();
        return *s;
    }

    std::atomic<Signal*> m_signal{nullptr};
};

}  // namespace vardun::com::events
