#pragma once
// Reading a window back from the X server as an image: how the tools and the tests that open real
// windows (the widget gallery, the circuit view tool) take their screenshots and pixel probes.

#include <functional>

#include "vardun/tavik/CairoImageSurface.h"
#include "vardun/tavik/components/Window.h"

struct _XDisplay;  // Xlib's Display, without Xlib's names in every includer

namespace capture {

/// The window's pixels as the X server shows them (XGetImage over `display`); empty on failure.
vardun::tavik::CairoImageSurface::Ptr captureWindow(_XDisplay* display, unsigned long window);

/// Two images with the same rows of pixels.
bool sameImage(const vardun::tavik::CairoImageSurface::Ptr& a, const vardun::tavik::CairoImageSurface::Ptr& b);

/// The window's pixels once two reads with a run of `pump` between them agree (painting has
/// settled), trying for at most `seconds`. `settled` tells whether they did; the last read is
/// returned either way (empty when no read worked).
vardun::tavik::CairoImageSurface::Ptr settledCapture(_XDisplay* display, unsigned long window,
                                                     const std::function<void()>& pump, bool& settled, int seconds = 3);

/// The native X window id of a toolkit window.
unsigned long nativeWindowId(const vardun::tavik::components::Window::Ptr& window);

}  // namespace capture
