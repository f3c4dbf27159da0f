#include "vardun/com/dialogs/x11/DialogWindow.h"

#include "vardun/com/dialogs/x11/XErrorScope.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <poll.h>

#include "vardun/com/dialogs/x11/detail/OpenDisplay.h"

#include <chrono>
#include <cstdlib>
#include <cstdio>

namespace vardun::com::x11 {

namespace {

std::string latin1ToUtf8(const char* text, int length)
{
    std::string utf8;
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

void setFont(cairo_t* cr)
{
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, DialogWindow::kFontSize);
}

}  // namespace

struct DialogWindow::Native {
    Display* display = nullptr;
    Window window = 0;
    Atom deleteWindow = 0;
    Time lastClickTime = 0;
    int lastClickX = -100;
    int lastClickY = -100;
};

DialogWindow::DialogWindow(std::string title, int width, int height)
    : m_title(std::move(title)), m_width(width), m_height(height), m_native(std::make_unique<Native>())
{
}

DialogWindow::~DialogWindow()
{
    if (m_measure)
        cairo_destroy(m_measure);
    if (m_scratch)
        cairo_surface_destroy(m_scratch);
}

cairo_t* DialogWindow::measuringContext()
{
    if (!m_measure) {
        m_scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        m_measure = cairo_create(m_scratch);
        setFont(m_measure);
    }
    return m_measure;
}

void DialogWindow::finish(int result)
{
    m_result = result;
    m_done = true;
}

double DialogWindow::textWidth(cairo_t* cr, const std::string& text)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

void DialogWindow::drawText(cairo_t* cr, const std::string& text, double x, double baseline, double r, double g, double b)
{
    cairo_set_source_rgb(cr, r, g, b);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text.c_str());
}

void DialogWindow::drawButton(cairo_t* cr, const Rect& rect, const std::string& label, bool focused, bool isDefault)
{
    cairo_rectangle(cr, rect.x + 0.5, rect.y + 0.5, rect.width - 1, rect.height - 1);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, isDefault ? 2.0 : 1.0);
    if (isDefault)
        cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
    else
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_stroke(cr);
    if (focused) {
        const double dashes[] = {1.0, 1.0};
        cairo_set_dash(cr, dashes, 2, 0);
        cairo_set_line_width(cr, 1.0);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_rectangle(cr, rect.x + 3.5, rect.y + 3.5, rect.width - 7, rect.height - 7);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    const double w = textWidth(cr, label);
    drawText(cr, label, rect.x + (rect.width - w) / 2, rect.y + rect.height / 2.0 + kFontSize * 0.35);
}

void DialogWindow::paintWindow()
{
    auto& n = *m_native;
    auto* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, m_width, m_height);
    auto* cr = cairo_create(image);
    setFont(cr);
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.96);
    cairo_paint(cr);
    paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image);

    const int screen = DefaultScreen(n.display);
    auto* target = cairo_xlib_surface_create(n.display, n.window, DefaultVisual(n.display, screen), m_width, m_height);
    auto* copy = cairo_create(target);
    cairo_set_source_surface(copy, image, 0, 0);
    cairo_paint(copy);
    cairo_destroy(copy);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    cairo_surface_destroy(image);
    XFlush(n.display);
    m_dirty = false;
}

int DialogWindow::run(int failure)
{
    auto& n = *m_native;
    // Our X error handler holds while the dialog runs; the host's comes back after.
    XErrorScope errors(nullptr, "a dialog");
    n.display = detail::openDisplay();
    if (!n.display)
        return failure;
    const int screen = DefaultScreen(n.display);
    const Window root = RootWindow(n.display, screen);
    const int x = (DisplayWidth(n.display, screen) - m_width) / 2;
    const int y = (DisplayHeight(n.display, screen) - m_height) / 3;
    n.window = XCreateSimpleWindow(n.display, root, x, y, unsigned(m_width), unsigned(m_height), 0, 0, WhitePixel(n.display, screen));
    if (!n.window) {
        XCloseDisplay(n.display);
        return failure;
    }
    XSelectInput(n.display, n.window, ExposureMask | KeyPressMask | ButtonPressMask | StructureNotifyMask | FocusChangeMask);

    // Title (UTF-8 for window managers that read it), a dialog's type, a fixed size, the close button.
    XStoreName(n.display, n.window, m_title.c_str());
    const Atom utf8 = XInternAtom(n.display, "UTF8_STRING", False);
    XChangeProperty(n.display, n.window, XInternAtom(n.display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(m_title.data()), int(m_title.size()));
    Atom dialogType = XInternAtom(n.display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(n.display, n.window, XInternAtom(n.display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialogType), 1);
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMinSize | PMaxSize | PPosition;
    hints->min_width = hints->max_width = m_width;
    hints->min_height = hints->max_height = m_height;
    hints->x = x;
    hints->y = y;
    XSetWMNormalHints(n.display, n.window, hints);
    XFree(hints);
    n.deleteWindow = XInternAtom(n.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(n.display, n.window, &n.deleteWindow, 1);

    XMapRaised(n.display, n.window);
    XFlush(n.display);

    m_done = false;
    const int fd = ConnectionNumber(n.display);
    while (!m_done) {
        if (XPending(n.display) == 0) {
            if (m_dirty) {
                paintWindow();
                continue;  // painting may have read events into the queue: look again before waiting
            }
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, 1000) < 0 || (wait.revents & (POLLERR | POLLHUP)))
                break;  // the display went away: answer as a failure
            continue;
        }
        XEvent event;
        XNextEvent(n.display, &event);
        switch (event.type) {
        case MapNotify:
            XSetInputFocus(n.display, n.window, RevertToParent, CurrentTime);
            repaint();
            break;
        case Expose:
            if (event.xexpose.count == 0)
                repaint();
            break;
        case KeyPress: {
            char buffer[32] = {};
            KeySym keysym = 0;
            const int length = XLookupString(&event.xkey, buffer, sizeof(buffer), &keysym, nullptr);
            DialogKey key;
            key.keysym = keysym;
            key.control = (event.xkey.state & ControlMask) != 0;
            key.shift = (event.xkey.state & ShiftMask) != 0;
            if (length > 0 && static_cast<unsigned char>(buffer[0]) >= 0x20 && buffer[0] != 0x7F && !key.control)
                key.text = latin1ToUtf8(buffer, length);
            onKey(key);
            repaint();
            break;
        }
        case ButtonPress: {
            const auto& b = event.xbutton;
            const bool doubleClick = b.button == Button1 && b.time - n.lastClickTime < 400 &&
                                     std::abs(b.x - n.lastClickX) < 4 && std::abs(b.y - n.lastClickY) < 4;
            if (b.button == Button1) {
                n.lastClickTime = doubleClick ? 0 : b.time;
                n.lastClickX = b.x;
                n.lastClickY = b.y;
            }
            onButton(b.x, b.y, int(b.button), doubleClick);
            repaint();
            break;
        }
        case ClientMessage:
            if (Atom(event.xclient.data.l[0]) == n.deleteWindow)
                onClose();
            break;
        default:
            break;
        }
    }
    if (!m_done)
        m_result = failure;
    XDestroyWindow(n.display, n.window);
    XCloseDisplay(n.display);
    n.display = nullptr;
    n.window = 0;
    return m_result;
}

}  // namespace vardun::com::x11
