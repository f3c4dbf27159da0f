#pragma once
// Proof that the timer worker has moved on, for tests that expect a timer to stay silent. The worker
// runs every wait in the order the waits expire, and a timer arms its next wait when its tick has run.
// A pace timer started now with an interval no shorter than the silent timer's, once it has ticked
// twice, shows that every wait the silent timer could have had pending (its next tick, or the one a
// late stop would have let through) has expired and run before: counting the silent timer's ticks
// then tells whether it ticked, without guessing a sleep long enough for a loaded machine.

#include <chrono>
#include <memory>
#include <string>

#include "support/Ticks.h"
#include "vardun/com/threads/BoostTimerIIEventPolicy.h"
#include "vardun/com/threads/BoostTimerImpl2.h"
#include "vardun/com/threads/GenericTimer.h"

namespace corvane::test {

/// Empty once a timer of `interval` started now has ticked twice on the worker (within `bound`),
/// else what it saw.
inline std::string workerPassed(std::chrono::milliseconds interval,
                                std::chrono::milliseconds bound = std::chrono::milliseconds(10000))
{
    using PaceTimer = vardun::com::GenericTimer<vardun::com::BoostTimerIIEventPolicy, vardun::com::BoostTimermplPolicy2>;
    auto ticks = std::make_shared<Ticks>();
    auto pace = PaceTimer::create(static_cast<int>(interval.count()));
    pace->setRepetitions(2);
    // The listener keeps the record alive: a tick may run after a late stop.
    pace->addEventListener(
        [ticks, record = ticks->listener()](void*, const vardun::com::BoostTimerIIEvent&) { record(); });
    pace->start();
    const bool passed = ticks->waitFor(2, bound);
    pace->stop();
    if (passed)
        return {};
    return "the worker ran " + std::to_string(ticks->count()) + " of 2 ticks of a " + std::to_string(interval.count()) +
           " ms pace timer within " + std::to_string(bound.count()) + " ms";
}

}  // namespace corvane::test
