#include "WidgetSupport.h"

#include <X11/Xlib.h>

namespace widgets_test {

_XDisplay* openDisplay()
{
    return XOpenDisplay(nullptr);
}

void closeDisplay(_XDisplay* display)
{
    if (display != nullptr)
        XCloseDisplay(display);
}

}  // namespace widgets_test
