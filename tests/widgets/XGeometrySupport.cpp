#include "XGeometrySupport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace widgets_test {

bool serverWindowOrigin(_XDisplay* display, unsigned long id, int& x, int& y)
{
    XSync(display, False);
    ::Window root = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (id == 0 || XGetGeometry(display, id, &root, &x, &y, &width, &height, &border, &depth) == 0)
        return false;
    ::Window child = 0;
    if (XTranslateCoordinates(display, id, root, 0, 0, &x, &y, &child) == 0)
        return false;
    // The corner outside the border, where the window was placed.
    x -= static_cast<int>(border);
    y -= static_cast<int>(border);
    return true;
}

bool serverWindowSize(_XDisplay* display, unsigned long id, int& width, int& height)
{
    XSync(display, False);
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (id == 0 || XGetGeometry(display, id, &root, &x, &y, &w, &h, &border, &depth) == 0)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool serverWindowViewable(_XDisplay* display, unsigned long id)
{
    XSync(display, False);
    XWindowAttributes attributes{};
    return id != 0 && XGetWindowAttributes(display, id, &attributes) != 0 && attributes.map_state == IsViewable;
}

unsigned long movePointer(_XDisplay* display, int x, int y)
{
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    return child;
}

void pointerButton(_XDisplay* display, unsigned button, bool down)
{
    XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
    XSync(display, False);
}

unsigned long createForeignWindow(_XDisplay* display, int x, int y, int width, int height)
{
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, screen);
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask;
    const ::Window window = XCreateWindow(display, RootWindow(display, screen), x, y, unsigned(width), unsigned(height),
                                          0, CopyFromParent, InputOutput, CopyFromParent,
                                          CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display, window);
    XSync(display, False);
    return window;
}

void destroyForeignWindow(_XDisplay* display, unsigned long id)
{
    if (id == 0)
        return;
    XDestroyWindow(display, id);
    XSync(display, False);
}

}  // namespace widgets_test
