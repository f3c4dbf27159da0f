#include "vardun/tavik/components/windows/x11/X11WindowImpl.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <unordered_map>
#include <vector>

#include "vardun/com/dialogs/x11/XErrorScope.h"
#include "vardun/com/dialogs/x11/detail/OpenDisplay.h"
#include "vardun/tavik/cairo/X11Surface.h"
#include "vardun/tavik/components/UiTrace.h"
#include "vardun/tavik/components/windows/PrePaint.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/geometry/detail/RectangleUnion.h"

namespace vardun::tavik::components {

using vardun::com::x11::XErrorScope;

namespace {

constexpr long kEventMask =
    ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask;

// Window thread only: our connection, the windows it carries and the loop's quit request.
Display* s_display = nullptr;
bool s_quitRequested = false;

std::unordered_map<unsigned long, X11WindowImpl*>& windows()
{
    // Never destroyed: windows held by other statics (the toolkit's) end after this file's statics.
    static auto* s_windows = new std::unordered_map<unsigned long, X11WindowImpl*>();
    return *s_windows;
}

/// The client area of `window` in screen coordinates.
Rectangle screenBounds(Display* display, unsigned long window)
{
    ::Window root = 0;
    ::Window child = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) == 0)
        return Rectangle(0, 0, 0, 0);
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    return Rectangle(x, y, width, height);
}

/// The X11 window id held by `value` (unsigned long, void* or ::Window); 0 when none.
unsigned long hostWindow(const vardun::com::ArbitraryType::Ptr& value)
{
    unsigned long id = 0;
    void* pointer = nullptr;
    if (vardun::com::ArbitraryType::get(value, id))
        return id;
    if (vardun::com::ArbitraryType::get(value, pointer))
        return reinterpret_cast<unsigned long>(pointer);
    return 0;
}

}  // namespace

X11WindowImpl::X11WindowImpl() = default;

X11WindowImpl::~X11WindowImpl()
{
    // Synchronous, so that a host may unload the module right after closing the editor.
    if (m_window != 0 && s_display != nullptr) {
        XErrorScope errors(s_display, "destroying a window");
        windows().erase(m_window);
        XDestroyWindow(s_display, m_window);
    }
    m_window = 0;
    m_opened = false;
}

// ---- forwarded operations ---------------------------------------------------------------------

void X11WindowImpl::setBounds(const Rectangle& bounds)
{
    if (bounds == m_bounds)
        return;
    m_bounds = Rectangle(bounds.getOrigin(), std::max<double>(bounds.getWidth(), 1.0), std::max<double>(bounds.getHeight(), 1.0));
    if (m_opened)
        applyBounds();
}

Rectangle X11WindowImpl::getParentBounds() const
{
    if (m_parentWindow == 0 || s_display == nullptr)
        return Rectangle(0, 0, 0, 0);
    XErrorScope errors(s_display, "reading a parent window's bounds");
    return screenBounds(s_display, m_parentWindow);
}

void X11WindowImpl::setTitle(const std::string& title)
{
    m_title = title;
    if (m_opened && m_window != 0 && s_display != nullptr) {
        XErrorScope errors(s_display, "setting a window title");
        XStoreName(s_display, m_window, m_title.c_str());
        XChangeProperty(s_display, m_window, XInternAtom(s_display, "_NET_WM_NAME", False),
                        XInternAtom(s_display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(m_title.data()), int(m_title.size()));
    }
}

void X11WindowImpl::openDeferred(const std::shared_ptr<X11WindowImpl>& owner)
{
    std::weak_ptr<X11WindowImpl> self = m_self;
    std::weak_ptr<X11WindowImpl> weakOwner = owner;
    WindowToolkit::getDefaultToolkit()->invokeLater(
        [self, weakOwner] {
            if (auto impl = self.lock())
                impl->openNativeWindow(weakOwner.lock());
        },
        50, self);
}

void X11WindowImpl::closeDeferred()
{
    std::weak_ptr<X11WindowImpl> self = m_self;
    WindowToolkit::getDefaultToolkit()->invokeLater(
        [self] {
            if (auto impl = self.lock())
                impl->destroyNativeWindow();
        },
        50, self);
}

// ---- creation and destruction -----------------------------------------------------------------

void X11WindowImpl::openNativeWindow(const std::shared_ptr<X11WindowImpl>& owner)
{
    if (m_opened)
        return;
    createNativeWindow(owner ? owner->m_window : 0);
}

void X11WindowImpl::createNativeWindow(NativeHandle owner)
{
    Display* dpy = display();
    if (dpy == nullptr)
        throw std::runtime_error("window creation failed: no display");
    XErrorScope errors(dpy, "creating a window");
    const int screen = DefaultScreen(dpy);
    const bool framed = testFlag(WND_FRAMED);

    XSetWindowAttributes attributes{};
    attributes.event_mask = kEventMask;
    // Menus and tooltips: no decoration, placed exactly where we say.
    attributes.override_redirect = framed ? False : True;
    attributes.background_pixmap = None;
    attributes.border_pixel = BlackPixel(dpy, screen);
    const auto border = static_cast<unsigned>(getBorderWidth());
    const auto width = static_cast<unsigned>(std::max<double>(1.0, m_bounds.getWidth()));
    const auto height = static_cast<unsigned>(std::max<double>(1.0, m_bounds.getHeight()));
    const ::Window window = XCreateWindow(dpy, RootWindow(dpy, screen), int(m_bounds.getX()), int(m_bounds.getY()),
                                          width, height, border, CopyFromParent, InputOutput, CopyFromParent,
                                          CWEventMask | CWOverrideRedirect | CWBackPixmap | CWBorderPixel, &attributes);
    if (window == 0)
        throw std::runtime_error("window creation failed: 0");

    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | USSize;
    hints->x = int(m_bounds.getX());
    hints->y = int(m_bounds.getY());
    if (!testFlag(WND_RESIZEABLE)) {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = int(width);
        hints->min_height = hints->max_height = int(height);
    }
    XSetWMNormalHints(dpy, window, hints);
    XFree(hints);
    Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(dpy, window, &deleteWindow, 1);
    if (owner != 0)
        XSetTransientForHint(dpy, window, owner);
    if (testFlag(WND_ALWAYS_ON_TOP)) {
        Atom above = XInternAtom(dpy, "_NET_WM_STATE_ABOVE", False);
        XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&above), 1);
    }
    if (framed && testFlag(WND_NO_SYSTEM_MENU)) {
        // Window managers read the Motif hints: functions without the close entry, no window menu.
        constexpr long kFunctionsHint = 1;
        constexpr long kResize = 2, kMove = 4, kMinimize = 8, kMaximize = 16;
        const long functions = kMove | kMinimize | kMaximize | (testFlag(WND_RESIZEABLE) ? kResize : 0);
        long hints[5] = {kFunctionsHint, functions, 0, 0, 0};
        const Atom motif = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
        XChangeProperty(dpy, window, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
    }
    XStoreName(dpy, window, m_title.c_str());
    XMapRaised(dpy, window);
    // The open listeners may hand the id to another client (a plug-in's editor nests its window in
    // ours): the server must know the window first. Xlib answers cached atoms without a round trip,
    // so nothing above has flushed the creation for a second window.
    XSync(dpy, False);

    m_window = window;
    m_parentWindow = owner;
    m_paintWidth = int(width);
    m_paintHeight = int(height);
    m_format = X11Surface::Format{nullptr, 0};  // read on this window's connection at its first paint
    windows()[window] = this;
    m_opened = true;
    m_invalidated.store(true);
    onCreated();
}

void X11WindowImpl::createNativeNestedWindow(const vardun::com::ArbitraryType::Ptr& host, const Rectangle& bounds)
{
    const unsigned long parent = hostWindow(host);
    if (parent == 0)
        return;
    Display* dpy = display();
    if (dpy == nullptr)
        throw std::runtime_error("GetLastError = no display");
    m_bounds = bounds;
    const auto width = static_cast<unsigned>(std::max<double>(1.0, bounds.getWidth()));
    const auto height = static_cast<unsigned>(std::max<double>(1.0, bounds.getHeight()));
    const unsigned long errorsBefore = XErrorScope::errorCount();
    ::Window window = 0;
    {
        XErrorScope errors(dpy, "creating a nested window");
        XSetWindowAttributes attributes{};
        attributes.event_mask = kEventMask;
        attributes.background_pixmap = None;
        window = XCreateWindow(dpy, parent, 0, 0, width, height, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWEventMask | CWBackPixmap, &attributes);
        if (window != 0)
            XMapWindow(dpy, window);
    }
    // A host id that names no window fails on the server: our handler logged it.
    if (window == 0 || XErrorScope::errorCount() != errorsBefore) {
        if (window != 0) {
            XErrorScope errors(dpy, "cleaning up a nested window");
            XDestroyWindow(dpy, window);
        }
        throw std::runtime_error("GetLastError = BadWindow");
    }
    m_window = window;
    m_parentWindow = parent;
    m_paintWidth = int(width);
    m_paintHeight = int(height);
    m_format = X11Surface::Format{nullptr, 0};  // read on this window's connection at its first paint
    windows()[window] = this;
    m_opened = true;
    m_invalidated.store(true);
}

void X11WindowImpl::destroyNativeWindow()
{
    if (testFlag(WND_NESTED) || !m_opened || s_display == nullptr)
        return;
    XErrorScope errors(s_display, "destroying a window");
    destroyNow();
}

void X11WindowImpl::destroyNow()
{
    // X destroys asynchronously: the window counts as gone from this call on, as if the server had
    // answered, so that nobody destroys it a second time; the DestroyNotify that follows finds nothing.
    XDestroyWindow(s_display, m_window);
    onNativeDestroy();
}

void X11WindowImpl::applyBounds()
{
    if (m_window == 0 || s_display == nullptr)
        return;
    XErrorScope errors(s_display, "moving a window");
    const auto width = static_cast<unsigned>(m_bounds.getWidth());
    const auto height = static_cast<unsigned>(m_bounds.getHeight());
    if (testFlag(WND_NESTED)) {
        XResizeWindow(s_display, m_window, width, height);
        return;
    }
    if (!testFlag(WND_RESIZEABLE)) {
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = int(width);
        hints->min_height = hints->max_height = int(height);
        XSetWMNormalHints(s_display, m_window, hints);
        XFree(hints);
    }
    XMoveResizeWindow(s_display, m_window, int(m_bounds.getX()), int(m_bounds.getY()), width, height);
    XRaiseWindow(s_display, m_window);
}

Rectangle X11WindowImpl::readNativeBounds() const
{
    const Rectangle screen = screenBounds(s_display, m_window);
    if (testFlag(WND_NESTED))
        return Rectangle(0, 0, screen.getWidth(), screen.getHeight());
    return screen;
}

// ---- events -------------------------------------------------------------------------------------

void X11WindowImpl::handleEvent(const XEvent& event)
{
    // Keeps the implementation alive while it handles the event.
    auto alive = m_self.lock();
    if (!alive) {
        if (event.type == DestroyNotify)
            onNativeDestroy();
        return;
    }
    switch (event.type) {
    case Expose: {
        const Rectangle area(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
        m_exposed = m_exposed.isSet() ? vardun::tavik::detail::unite(m_exposed, area) : area;
        break;
    }
    case ConfigureNotify:
        if (event.xconfigure.window == m_window) {
            m_paintWidth = event.xconfigure.width;
            m_paintHeight = event.xconfigure.height;
        }
        m_bounds = readNativeBounds();
        boundsUpdated();
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == m_window)
            onNativeDestroy();
        break;
    case ClientMessage:
        // The window manager's close button destroys the window at once.
        if (static_cast<Atom>(event.xclient.data.l[0]) == XInternAtom(s_display, "WM_DELETE_WINDOW", False))
            destroyNow();
        break;
    case MotionNotify:
        mouseMoved(event.xmotion.x, event.xmotion.y);
        break;
    case LeaveNotify:
        // Grab and ungrab crossings (a menu taking the pointer) are no move of the pointer; a
        // crossing into a window nested in ours (a plug-in's editor) is one.
        if (event.xcrossing.mode == NotifyNormal)
            mouseLeft();
        break;
    case ButtonPress: {
        const int x = event.xbutton.x;
        const int y = event.xbutton.y;
        switch (event.xbutton.button) {
        case Button1:
            if (testFlag(WND_NESTED))
                XSetInputFocus(s_display, m_window, RevertToParent, CurrentTime);
            mousePressed(x, y, 1);
            break;
        case Button2:
            mousePressed(x, y, 4);
            break;
        case Button3:
            mousePressed(x, y, 2);
            break;
        case Button4:  // wheel turned away from the user
            mouseWheelMoved(x, y, -1.0f);
            break;
        case Button5:
            mouseWheelMoved(x, y, 1.0f);
            break;
        default:
            break;
        }
        break;
    }
    case ButtonRelease: {
        static constexpr int kButtons[] = {0, 1, 4, 2};
        if (event.xbutton.button >= Button1 && event.xbutton.button <= Button3)
            mouseReleased(event.xbutton.x, event.xbutton.y, kButtons[event.xbutton.button]);
        break;
    }
    default:
        break;
    }
}

void X11WindowImpl::onNativeDestroy()
{
    if (m_window == 0)
        return;
    const bool alive = !m_self.expired();
    m_opened = false;
    if (testFlag(WND_EXIT_ON_CLOSE))
        s_quitRequested = true;
    if (alive)
        onDestroyed();
    windows().erase(m_window);
    m_window = 0;
    m_format = X11Surface::Format{nullptr, 0};
}

void X11WindowImpl::onPaint()
{
    const bool invalidated = m_invalidated.exchange(false);
    if (!invalidated && !m_exposed.isSet())
        return;
    // An invalidation only asks for a paint: what its dirty regions change goes onto the window with
    // what the server exposed, not the whole window.
    const Rectangle clip = m_exposed;
    m_exposed = Rectangle();
    if (testFlag(WND_NO_PAINT) || m_window == 0)
        return;
    if (m_format.visual == nullptr)
        m_format = X11Surface::readFormat(s_display, m_window);
    auto surface = std::make_shared<X11Surface>(s_display, m_window, m_paintWidth, m_paintHeight, clip, m_format);
    draw(surface);
    if (UiTrace::isOn())
        UiTrace::windowPainted(m_window, screenBounds(s_display, m_window));
}

// ---- process-wide ---------------------------------------------------------------------------------

namespace {

// What the connection looked like after the last full read (window thread): the next request's
// number and the last one the server answered. Reading the socket to find it empty costs two system
// calls; asking it whether it has bytes costs one.
struct ConnectionMarks {
    Display* display = nullptr;
    unsigned long nextRequest = 0;
    unsigned long lastAnswered = 0;
};
ConnectionMarks s_marks;

void noteFullRead(Display* display)
{
    s_marks = {display, XNextRequest(display), LastKnownRequestProcessed(display)};
}

/// Whether an event may wait. A full read (which also sends what our buffer holds) is due when
/// requests were made since the last one (they must go out, and writing may read events in ahead of
/// us), when an answer was read (events that came with it wait inside the library, not on the
/// socket), when events are queued, or when the socket has bytes. Otherwise nothing can be there.
bool mayHaveEvents(Display* display)
{
    const bool quiet = s_marks.display == display && XNextRequest(display) == s_marks.nextRequest &&
                       LastKnownRequestProcessed(display) == s_marks.lastAnswered &&
                       XEventsQueued(display, QueuedAlready) == 0;
    if (quiet) {
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        if (::poll(&connection, 1, 0) == 0)
            return false;  // a failed poll is left to the full read
    }
    if (XPending(display) > 0)
        return true;
    noteFullRead(display);
    return false;
}

}  // namespace

Display* X11WindowImpl::display()
{
    if (s_display == nullptr)
        s_display = vardun::com::x11::detail::openDisplay();
    return s_display;
}

void X11WindowImpl::processEvents()
{
    // Reading only events here (our scopes sync away the errors of our requests), the host's
    // handler is not at risk; the scope, with its round trip, is only paid when there is work.
    if (s_display == nullptr || !mayHaveEvents(s_display))
        return;
    XErrorScope errors(s_display, "handling window events");
    while (s_display != nullptr && XPending(s_display) > 0) {
        XEvent event;
        XNextEvent(s_display, &event);
        auto found = windows().find(event.xany.window);
        if (found == windows().end())
            continue;
        try {
            found->second->handleEvent(event);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "window event failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "window event failed: unknown exception\n");
        }
    }
    if (s_display != nullptr)
        noteFullRead(s_display);
}

void X11WindowImpl::paintWindows()
{
    if (s_display == nullptr)
        return;
    const auto isDue = [](const auto& entry) {
        return entry.second->m_invalidated.load() || entry.second->m_exposed.isSet();
    };
    if (std::none_of(windows().begin(), windows().end(), isDue))
        return;
    // What deferred updates hold for the screen now joins this paint rather than asking for one
    // of its own at their next tick.
    PrePaint::run();
    if (s_display == nullptr)
        return;
    std::vector<std::shared_ptr<X11WindowImpl>> due;
    for (auto& entry : windows())
        if (isDue(entry))
            if (auto alive = entry.second->m_self.lock())
                due.push_back(std::move(alive));
    if (due.empty())
        return;
    XErrorScope errors(s_display, "painting windows");
    for (auto& impl : due) {
        try {
            impl->onPaint();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "painting a window failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "painting a window failed: unknown exception\n");
        }
    }
    XFlush(s_display);
}

void X11WindowImpl::releaseDisplayIfIdle()
{
    if (s_display != nullptr && windows().empty()) {
        XCloseDisplay(s_display);
        s_display = nullptr;
        s_marks = {};
    }
}

void X11WindowImpl::closeDisplay()
{
    if (s_display == nullptr)
        return;
    for (auto& [id, impl] : windows()) {
        impl->m_window = 0;
        impl->m_opened = false;
    }
    windows().clear();
    XCloseDisplay(s_display);
    s_display = nullptr;
    s_marks = {};
}

int X11WindowImpl::connectionNumber()
{
    return s_display == nullptr ? -1 : ConnectionNumber(s_display);
}

bool X11WindowImpl::takeQuitRequest()
{
    const bool requested = s_quitRequested;
    s_quitRequested = false;
    return requested;
}

std::size_t X11WindowImpl::windowCount()
{
    return windows().size();
}

}  // namespace vardun::tavik::components
