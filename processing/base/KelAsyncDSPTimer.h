#pragma once
// The timer of the processing layer: its ticks come from the process-wide timer worker thread, not
// from the host's window thread. Parameter inertia and the graph's deferred jobs run on it.

#include <memory>

#include "vardun/com/threads/BoostTimerIIEventPolicy.h"
#include "vardun/com/threads/BoostTimerImpl2.h"
#include "vardun/com/threads/GenericTimer.h"

namespace kel::processing {

class KelAsyncDSPTimer
    : public vardun::com::GenericTimer<vardun::com::BoostTimerIIEventPolicy, vardun::com::BoostTimermplPolicy2> {
public:
    /// A timer with the given interval (initial delay −1, repetitions 0, not running).
    static std::shared_ptr<KelAsyncDSPTimer> create(int interval) { return createAs<KelAsyncDSPTimer>(interval); }
};

}  // namespace kel::processing
