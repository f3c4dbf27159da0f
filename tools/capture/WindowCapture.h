#pragma once
// Reading a window back from the X server as an image: how the tools and the tests that open real
// windows (the widget gallery, the circuit view tool) take their screenshots and pixel probes; and
// the tools' bounded pump that lets a window open and its paints reach the server first.

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "vardun/tavik/cairo/CairoImageSurface.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

struct _XDisplay;  // Xlib's Display, without Xlib's names in every includer

namespace capture {

/// Pumps the default toolkit for at most `milliseconds`, until `done` holds; whether it did.
template <class Done>
bool pumpUntil(int milliseconds, Done done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        vardun::tavik::components::WindowToolkit::getDefaultToolkit()->pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

/// The window's pixels as the X server shows them (XGetImage over `display`); empty on failure.
vardun::tavik::CairoImageSurface::Ptr captureWindow(_XDisplay* display, unsigned long window);

/// A rectangle of the screen, in root coordinates.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// Where `window` lies on the screen: its rectangle in root coordinates, cut to the screen's;
/// nothing when none of it is on the screen or the server does not know it.
std::optional<ScreenArea> screenArea(_XDisplay* display, unsigned long window);

/// What the screen shows where `window` lies (the root window's pixels there, cut to the screen):
/// the window as a user sees it, with the menus, tooltips and other windows above it. A window's
/// own read leaves the parts other windows cover undefined (black under Xvfb).
vardun::tavik::CairoImageSurface::Ptr captureScreenArea(_XDisplay* display, unsigned long window);

/// Two images of the same size with the same rows of pixels.
bool sameImage(const vardun::tavik::CairoImageSurface::Ptr& a, const vardun::tavik::CairoImageSurface::Ptr& b);

/// The window's pixels once two reads with a run of `pump` between them agree (painting has
/// settled), trying for at most `seconds`. `settled` tells whether they did; the last read is
/// returned either way (empty when no read worked).
vardun::tavik::CairoImageSurface::Ptr settledCapture(_XDisplay* display, unsigned long window,
                                                     const std::function<void()>& pump, bool& settled, int seconds = 3);

/// settledCapture of what the screen shows where `window` lies (captureScreenArea).
vardun::tavik::CairoImageSurface::Ptr settledScreenCapture(_XDisplay* display, unsigned long window,
                                                           const std::function<void()>& pump, bool& settled,
                                                           int seconds = 3);

/// The native X window id of a toolkit window.
unsigned long nativeWindowId(const vardun::tavik::components::Window::Ptr& window);

}  // namespace capture
