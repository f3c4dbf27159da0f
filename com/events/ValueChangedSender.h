#pragma once
// Base of objects that announce every write of a value of type T. Listeners receive the sender and
// the new value, synchronously on the writing thread, in connection order; the signal guards its own
// slot list, so listeners may be connected and removed from any thread. It is the event sender with
// the value itself as the event, under names of its own, so a class can also send other events.

#include <cstddef>
#include <memory>

#include "vardun/com/events/EventSender.h"

namespace com::events {

template <class T>
class ValueChangedSender : private vardun::com::events::EventSender<T> {
    using Sender = vardun::com::events::EventSender<T>;

public:
    using Listener = typename Sender::Listener;

    /// Connects `listener` after the ones already connected; the connection removes it.
    boost::signals2::connection addValueChangedListener(Listener listener)
    {
        return Sender::addEventListener(std::move(listener));
    }
    /// Like addValueChangedListener; once `tracked` has died the listener is skipped and disconnected.
    template <class U>
    boost::signals2::connection addTrackedValueChangedListener(Listener listener, const std::weak_ptr<U>& tracked)
    {
        return Sender::addTrackedEventListener(std::move(listener), tracked);
    }
    std::size_t getNumValueChangedListeners() const { return Sender::getNumEventListeners(); }

protected:
    void fireValueChanged(void* sender, const T& value) { Sender::fireEvent(sender, value); }
};

}  // namespace com::events
