#include "vardun/tavik/components/ToolkitTimer.h"

#include "vardun/tavik/components/WindowToolkit.h"

namespace vardun::tavik::components {

void ToolkitTimer::startTimer(const std::shared_ptr<vardun::com::ITimer>& timer)
{
    if (timer)
        WindowToolkit::getDefaultToolkit()->startTimer(timer);
}

void ToolkitTimer::stopTimer(const std::shared_ptr<vardun::com::ITimer>& timer)
{
    if (timer)
        WindowToolkit::getDefaultToolkit()->stopTimer(timer);
}

}  // namespace vardun::tavik::components
