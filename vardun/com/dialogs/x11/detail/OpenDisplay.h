#pragma once
// Opens a connection to the display named by DISPLAY. A busy X server can refuse a connection for a
// moment (the connect call answers "try again"), so a refused attempt is repeated a few times.

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace vardun::com::x11::detail {

inline Display* openDisplay()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return nullptr;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

}  // namespace vardun::com::x11::detail
