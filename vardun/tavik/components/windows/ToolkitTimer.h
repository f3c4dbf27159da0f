#pragma once
// The implementation policy of the toolkit timers: starting and stopping are handed to the window
// toolkit, whose timer service ticks the timer on the window thread. `ToolkitTimerType` is the timer
// every toolkit user makes (`ToolkitTimerType::create (delay)`): its listeners may touch components.
//
// Threads: start and stop from any thread (they queue a request); ticks on the window thread.

#include <memory>

#include "vardun/com/threads/GenericTimer.h"
#include "vardun/tavik/components/windows/TookitTimerEventPolicy.h"

namespace vardun::tavik::components {

class ToolkitTimer {
public:
    /// Asks the default toolkit to start (or restart) the timer.
    static void startTimer(const std::shared_ptr<vardun::com::ITimer>& timer);
    /// Asks the default toolkit to stop the timer.
    static void stopTimer(const std::shared_ptr<vardun::com::ITimer>& timer);

protected:
    // The names the timer template calls.
    static void start(const std::shared_ptr<vardun::com::ITimer>& timer) { startTimer(timer); }
    static void stop(const std::shared_ptr<vardun::com::ITimer>& timer) { stopTimer(timer); }
};

using ToolkitTimerType = vardun::com::GenericTimer<TookitTimerEventPolicy, ToolkitTimer>;

}  // namespace vardun::tavik::components
