/*
 * Holds one process-wide function pointer that setRepeatTimerMaker replaces and makeRepeatTimer
 * calls through.
 */
#include "vardun/tavik/components/windows/RepeatTimer.h"

namespace vardun::tavik::components {

namespace {

RepeatTimerMaker& maker()
{
    // Local to the function so that a maker filed by another file's static initializer, before
    // main, is not overwritten later.
    static RepeatTimerMaker s_maker = nullptr;
    return s_maker;
}

}  // namespace

std::shared_ptr<vardun::com::ITimer> makeRepeatTimer(int interval, std::function<void()> onTick,
                                                     const std::weak_ptr<void>& tracked)
{
    const auto make = maker();
    return make ? make(interval, std::move(onTick), tracked) : std::shared_ptr<vardun::com::ITimer>();
}

void setRepeatTimerMaker(RepeatTimerMaker newMaker)
{
    // Timers already made are unaffected; nullptr makes later requests answer empty again.
    maker() = newMaker;
}

}  // namespace vardun::tavik::components
