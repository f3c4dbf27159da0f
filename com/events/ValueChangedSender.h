#pragma once
// Base of objects that announce every write of a value of type T. Listeners receive the sender and
// the new value, synchronously on the writing thread, in connection order; the signal guards its own
// slot list, so listeners may be connected and removed from any thread.

#include <functional>
#include <memory>

#include <boost/signals2/signal.hpp>

namespace com::events {

template <class T>
class ValueChangedSender {
public:
    using Listener = std::function<void(void* sender, T value)>;
    using Signal = boost::signals2::signal<void(void*, T)>;

    virtual ~ValueChangedSender() = default;

    /// Connects `listener` after the ones already connected; the connection removes it.
    boost::signals2::connection addValueChangedListener(Listener listener)
    {
        return m_valueChanged.connect(typename Signal::slot_type(std::move(listener)));
    }

    /// Like addValueChangedListener; once `tracked` has died the listener is skipped and disconnected.
    template <class U>
    boost::signals2::connection addTrackedValueChangedListener(Listener listener, const std::weak_ptr<U>& tracked)
    {
        return m_valueChanged.connect(typename Signal::slot_type(std::move(listener)).track_foreign(tracked));
    }

    std::size_t getNumValueChangedListeners() const { return m_valueChanged.num_slots(); }

protected:
    void fireValueChanged(void* sender, T value) { m_valueChanged(sender, value); }

private:
    Signal m_valueChanged;
};

}  // namespace com::events
