#pragma once
// The event policy of the asynchronous timers: the tick event carries nothing but its sender.

#include <memory>

namespace vardun::com {

/// The tick of an asynchronous timer.
struct BoostTimerIIEvent {
};

struct BoostTimerIIEventPolicy {
    using Event = BoostTimerIIEvent;
    template <class Timer>
    static Event makeEvent(const std::shared_ptr<Timer>&) noexcept
    {
        return {};
    }
};

}  // namespace vardun::com
