#pragma once
// Reading a window back from the X server as an image: how the tools and the tests that open real
// windows (the widget gallery, the circuit view tool) take their screenshots and pixel probes.

#include "vardun/tavik/CairoImageSurface.h"
#include "vardun/tavik/components/Window.h"

struct _XDisplay;  // Xlib's Display, without Xlib's names in every includer

namespace capture {

/// The window's pixels as the X server shows them (XGetImage over `display`); empty on failure.
vardun::tavik::CairoImageSurface::Ptr captureWindow(_XDisplay* display, unsigned long window);

/// The native X window id of a toolkit window.
unsigned long nativeWindowId(const vardun::tavik::components::Window::Ptr& window);

}  // namespace capture
