// Where the X server has a native window, apart from the tests so that Xlib's macros stay out of them.

#include <X11/Xlib.h>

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

}  // namespace widgets_test
