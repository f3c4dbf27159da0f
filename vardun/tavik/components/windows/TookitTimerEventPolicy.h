#pragma once
// The event policy of the toolkit timers: a tick carries the timer that ticked, so one handler can
// serve several timers. A timer not made by create sends an empty pointer.

#include <memory>

#include "vardun/com/threads/ITimer.h"

namespace vardun::tavik::components {

/// One tick of a toolkit timer.
struct TimerEvent {
    std::shared_ptr<vardun::com::ITimer> timer;
};

struct TookitTimerEventPolicy {
    using Event = TimerEvent;
    template <class Timer>
    static Event makeEvent(const std::shared_ptr<Timer>& timer)
    {
        return TimerEvent{timer};
    }
};

}  // namespace vardun::tavik::components
