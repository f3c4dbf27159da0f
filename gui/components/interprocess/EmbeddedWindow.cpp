/*
 * Reads and changes the place, size, mapping and title of a nested X11 window and the frame around
 * it, holding nothing but the two ids between calls. Work on both windows goes through withBoth,
 * which opens the error scope, reads both areas and runs the given step only if both were found.
 * setBounds and setSize end in resize, which sizes the two windows together, while setLocation
 * moves the frame alone and followFrame sizes the nested window alone. Numbers from outside pass
 * sideOf or placeOf before they reach Xlib.
 */
#include "gui/components/interprocess/EmbeddedWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>

#include "vardun/com/dialogs/x11/XErrorScope.h"
#include "vardun/tavik/components/windows/x11/X11WindowImpl.h"

namespace kel::gui::components::interprocess {

using vardun::com::x11::XErrorScope;
using vardun::tavik::Dimension;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

namespace {

Display* connection() { return vardun::tavik::components::X11WindowImpl::display(); }

/// `window`'s area relative to the root; four zeros when it is gone.
Rectangle screenArea(Display* display, unsigned long window)
{
    ::Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // XGetGeometry gives a position relative to the parent, which for a nested window is the frame
    // and not the screen, so of its results only the root and the size are kept.
    if (window == 0 || XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) == 0)
        return Rectangle(0, 0, 0, 0);
    // Translating the window's own corner (0, 0) overwrites x and y with root coordinates: a
    // borderless window at (4, 24) in a frame at (100, 80) gives (104, 104).
    if (XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child) == 0)
        return Rectangle(0, 0, 0, 0);
    return Rectangle(x, y, width, height);
}

/// `work(display, frameArea, nestedArea)` inside an error scope named `context`, with both windows'
/// areas on the screen; nothing without a display or when either window is gone.
template <class Work>
void withBoth(unsigned long frame, unsigned long nested, const char* context, Work work)
{
    Display* display = connection();
    if (display == nullptr)
        return;
    // The frame belongs to another client and can vanish between two requests, and Xlib's default
    // handler ends the process on an error. The scope therefore starts before the first request
    // and lasts until `work` has returned.
    XErrorScope errors(display, context);
    const Rectangle frameArea = screenArea(display, frame);
    const Rectangle nestedArea = screenArea(display, nested);
    // An X window is at least one pixel wide, so a width of zero can only be screenArea's answer
    // for a window that is gone.
    if (frameArea.getWidth() <= 0 || nestedArea.getWidth() <= 0)
        return;
    work(display, frameArea, nestedArea);
}

/// A size from the peer: whole pixels within 1..16384.
unsigned sideOf(double value) { return std::isfinite(value) ? unsigned(std::clamp(value, 1.0, 16384.0)) : 1u; }
/// A place from the peer: whole pixels within +-65536.
int placeOf(double value) { return std::isfinite(value) ? int(std::clamp(value, -65536.0, 65536.0)) : 0; }

}  // namespace

Rectangle EmbeddedWindow::getBounds() const
{
    Display* display = connection();
    if (display == nullptr)
        return Rectangle(0, 0, 0, 0);
    // screenArea opens no error scope itself, so its caller has to hold one.
    XErrorScope errors(display, "reading an embedded window's bounds");
    return screenArea(display, m_nested);
}

// Asks about the frame only, so it also works with a nested id of 0; WindowSessionHost uses that
// to learn the frame's size before it nests a window.
Rectangle EmbeddedWindow::getFrameBounds() const
{
    Display* display = connection();
    if (display == nullptr)
        return Rectangle(0, 0, 0, 0);
    XErrorScope errors(display, "reading an editor frame's bounds");
    return screenArea(display, m_frame);
}

void EmbeddedWindow::setBounds(const Rectangle& bounds) const
{
    // Fractions are cut off and a side of 0 becomes 1, because X refuses a window without width or
    // height: 640.7 x 0 is applied as 640 x 1.
    resize(sideOf(bounds.getWidth()), sideOf(bounds.getHeight()), true, placeOf(bounds.getX()), placeOf(bounds.getY()));
}

void EmbeddedWindow::setSize(const Dimension& size) const
{
    // With `move` false the two zeros are not used.
    resize(sideOf(size.width), sideOf(size.height), false, 0, 0);
}

void EmbeddedWindow::setLocation(const Point2D& location) const
{
    // With the frame at (100, 80), the nested window at (104, 104) and a location of (300, 200),
    // the frame goes to (296, 176), which puts the nested window's corner exactly on (300, 200).
    withBoth(m_frame, m_nested, "moving an editor frame", [&](Display* display, const Rectangle& frame, const Rectangle& nested) {
        // A top-level window is placed in root coordinates (a window manager's decoration, if any,
        // follows): the frame moves by as much as the window's area has to.
        XMoveWindow(display, m_frame, int(frame.getX()) + placeOf(location.x) - int(nested.getX()),
                    int(frame.getY()) + placeOf(location.y) - int(nested.getY()));
    });
}

void EmbeddedWindow::followFrame() const
{
    withBoth(m_frame, m_nested, "sizing an embedded window", [&](Display* display, const Rectangle& frame, const Rectangle& nested) {
        if (frame.getWidth() != nested.getWidth() || frame.getHeight() != nested.getHeight())
            XResizeWindow(display, m_nested, unsigned(frame.getWidth()), unsigned(frame.getHeight()));
    });
}

void EmbeddedWindow::resize(unsigned width, unsigned height, bool move, int x, int y) const
{
    withBoth(m_frame, m_nested, "sizing an editor frame", [&](Display* display, const Rectangle& frame, const Rectangle& nested) {
        XSizeHints* hints = XAllocSizeHints();
        long supplied = 0;
        // Only a frame whose least and largest sizes are both set and equal counts as fixed. One
        // that allows 200 to 1000 pixels keeps its hints. When Xlib cannot allocate the structure,
        // this step is left out and the sizing below still happens.
        if (hints != nullptr && XGetWMNormalHints(display, m_frame, hints, &supplied) != 0 &&
            (hints->flags & (PMinSize | PMaxSize)) == (PMinSize | PMaxSize) && hints->min_width == hints->max_width &&
            hints->min_height == hints->max_height) {
            // The structure holds what was just read, so the frame's other hints are written back
            // unchanged.
            hints->min_width = hints->max_width = int(width);
            hints->min_height = hints->max_height = int(height);
            XSetWMNormalHints(display, m_frame, hints);
        }
        if (hints != nullptr)
            XFree(hints);
        // Both areas were read before the hints changed; the difference between them is the nested
        // window's offset in the frame, which the move has to take off.
        if (move)  // in root coordinates, as setLocation places it
            XMoveResizeWindow(display, m_frame, int(frame.getX()) + x - int(nested.getX()),
                              int(frame.getY()) + y - int(nested.getY()), width, height);
        else
            XResizeWindow(display, m_frame, width, height);
        // X does not resize a child along with its parent, so the nested window needs a request of
        // its own.
        XResizeWindow(display, m_nested, width, height);
    });
}

bool EmbeddedWindow::isMapped() const
{
    Display* display = connection();
    if (display == nullptr || m_nested == 0)
        return false;
    XErrorScope errors(display, "reading an embedded window's state");
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, m_nested, &attributes) == 0)
        return false;
    // IsUnviewable, a mapped window below an unmapped ancestor, also counts as mapped; a test for
    // IsViewable would report an iconified editor as closed.
    return attributes.map_state != IsUnmapped;
}

void EmbeddedWindow::setTitle(const std::string& title) const
{
    Display* display = connection();
    if (display == nullptr || m_frame == 0)
        return;
    XErrorScope errors(display, "titling an editor frame");
    // WM_NAME is written from a C string and ends at the first zero byte, while _NET_WM_NAME below
    // takes the UTF-8 bytes with their length.
    XStoreName(display, m_frame, title.c_str());
    XChangeProperty(display, m_frame, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
}

std::string EmbeddedWindow::getTitle() const
{
    Display* display = connection();
    if (display == nullptr || m_frame == 0)
        return {};
    XErrorScope errors(display, "reading an editor frame's title");
    std::string title;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    // At most 1024 bytes of the property (256 32-bit units): a title longer than that is not ours.
    const bool read = XGetWindowProperty(display, m_frame, XInternAtom(display, "_NET_WM_NAME", False), 0, 256, False,
                                         utf8, &type, &format, &count, &after, &data) == Success;
    // Success alone proves little: the call also succeeds when the property is missing or has
    // another type, and then delivers no text. A present but empty UTF-8 title passes this test
    // and is returned as empty, without a look at WM_NAME.
    const bool named = read && type == utf8 && format == 8 && data != nullptr;
    if (named)
        title.assign(reinterpret_cast<const char*>(data), count);
    // The buffer is Xlib's and is freed whether or not it was used; the title was copied out
    // before.
    if (data != nullptr)
        XFree(data);
    if (named)
        return title;
    char* name = nullptr;
    // Reached only without a usable _NET_WM_NAME, for example when a client sets just the older
    // property.
    if (XFetchName(display, m_frame, &name) != 0 && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

}  // namespace kel::gui::components::interprocess
