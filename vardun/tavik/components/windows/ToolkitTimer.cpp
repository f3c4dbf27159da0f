#include "vardun/tavik/components/windows/ToolkitTimer.h"

#include "vardun/tavik/components/windows/RepeatTimer.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace vardun::tavik::components {

void ToolkitTimer::startTimer(const std::shared_ptr<vardun::com::ITimer>& timer)
{
    if (timer)
        WindowToolkit::getDefaultToolkit()->startTimer(timer);
}

void ToolkitTimer::stopTimer(const std::shared_ptr<vardun::com::ITimer>& timer)
{
    // Without a toolkit there is nothing to cancel: one that never ran started no timer, and one
    // destroyed at exit took its timers with it. Components that outlive it stop theirs as they go.
    if (!timer)
        return;
    if (WindowToolkit* toolkit = WindowToolkit::getRunningToolkit())
        toolkit->stopTimer(timer);
}

namespace {

std::shared_ptr<vardun::com::ITimer> makeToolkitRepeatTimer(int interval, std::function<void()> onTick,
                                                            const std::weak_ptr<void>& tracked)
{
    auto timer = ToolkitTimerType::create(interval);
    timer->addTrackedEventListener([onTick = std::move(onTick)](void*, const TimerEvent&) { onTick(); }, tracked);
    return timer;
}

// Files the maker before main: every program with the window toolkit gets repeating timers.
const bool s_makerFiled = (setRepeatTimerMaker(&makeToolkitRepeatTimer), true);

}  // namespace

}  // namespace vardun::tavik::components
