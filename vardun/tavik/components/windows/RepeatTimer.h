#pragma once
// A repeating toolkit timer made through a hook, for delegates compiled into programs that have no
// window toolkit (the SVG fuzzer links the look and feel without it). The toolkit's timer code files
// the maker at start-up; without it makeRepeatTimer answers an empty pointer and the caller has no
// repeat. Ticks call `onTick` on the window thread while `tracked` lives.

#include <functional>
#include <memory>

#include "vardun/com/threads/ITimer.h"

namespace vardun::tavik::components {

using RepeatTimerMaker = std::shared_ptr<vardun::com::ITimer> (*)(int interval, std::function<void()> onTick,
                                                                  const std::weak_ptr<void>& tracked);

std::shared_ptr<vardun::com::ITimer> makeRepeatTimer(int interval, std::function<void()> onTick,
                                                     const std::weak_ptr<void>& tracked);
void setRepeatTimerMaker(RepeatTimerMaker maker);

}  // namespace vardun::tavik::components
