#pragma once
// Events of the processing layer. The processing layer sends them through the same sender template
// as the in-house library.

#include "vardun/com/events/EventSender.h"

namespace com::events {

/// Base of the processing layer's events.
struct Event {
    virtual ~Event() = default;
};

/// Sent by a processing object while it is being destroyed.
struct OnDestroy : Event {
};

template <class E>
using EventSender = vardun::com::events::EventSender<E>;

}  // namespace com::events
