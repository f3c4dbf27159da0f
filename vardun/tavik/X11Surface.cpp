/*
 * Wraps an X11 window in a cairo surface that uses the window's own visual, and hands it to the
 * CairoSurface base.
 */
#include "vardun/tavik/X11Surface.h"

#include <X11/Xlib.h>
#include <cairo-xlib.h>

namespace vardun::tavik {

namespace {

cairo_surface_t* createWindowSurface(Display* display, unsigned long window, int width, int height)
{
    XWindowAttributes attributes;
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    // Zero means the query failed and the default visual stays; cairo needs the window's visual to
    // write pixels in its format.
    if (XGetWindowAttributes(display, window, &attributes) != 0)
        visual = attributes.visual;
    return cairo_xlib_surface_create(display, window, visual, width, height);
}

}  // namespace

X11Surface::X11Surface(Display* display, unsigned long window, int width, int height, const Rectangle& clip)
    : CairoSurface(createWindowSurface(display, window, width, height)), m_width(width), m_height(height), m_clip(clip)
{
}

}  // namespace vardun::tavik
