#pragma once
// The bridge tests' look at the X server's window tree: the children of a window, as xwininfo
// -children lists them. Include after the session headers (Xlib's macros would spoil them).

#include <X11/Xlib.h>

#include <vector>

namespace corvane::test {

/// The children of `window`, bottom first; empty when it has none or is gone (the X error is
/// swallowed, the previous handler restored).
inline std::vector<::Window> childrenOf(Display* display, ::Window window)
{
    auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<::Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && children != nullptr) {
        result.assign(children, children + count);
        XFree(children);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return result;
}

/// Whether `window` exists on the server (the X error of a gone one is swallowed).
inline bool windowExists(Display* display, ::Window window)
{
    auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes attributes{};
    const bool found = XGetWindowAttributes(display, window, &attributes) != 0;
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

}  // namespace corvane::test
