#pragma once
// The part of a native window that talks to X11: it creates the window (a top-level window, framed
// or a popup without decoration, owned by another window; or a child window nested in a host window
// given by its X11 id), keeps its bounds, title and flags, and turns X events into calls of its
// abstract steps. WindowImpl fills in the steps and forwards the AWindowImpl operations here.
//
// All windows share one display connection of our own, opened on first use and closed when no
// window is left; the host's windows are reached through their ids. Window thread only, except
// invalidate, which only raises a flag that the pump reads.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "vardun/com/ArbitraryType.h"
#include "vardun/tavik/cairo/X11Surface.h"
#include "vardun/tavik/components/windows/WindowFlags.h"
#include "vardun/tavik/drawing/ISurface.h"
#include "vardun/tavik/geometry/Rectangle.h"

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace vardun::tavik::components {

class X11WindowImpl : public WindowFlags {
public:
    using NativeHandle = unsigned long;

    X11WindowImpl();
    virtual ~X11WindowImpl();
    X11WindowImpl(const X11WindowImpl&) = delete;
    X11WindowImpl& operator=(const X11WindowImpl&) = delete;

    void setBounds(const Rectangle& bounds);
    Rectangle getBounds() const { return m_bounds; }
    /// The owner's (top-level) or host's (nested) bounds; four zeros without one.
    Rectangle getParentBounds() const;
    /// The server's border around the client area: one pixel for a plain top-level window (menus,
    /// tooltips), none for framed and nested ones.
    Coordinate getBorderWidth() const { return testFlag(WND_FRAMED) || testFlag(WND_NESTED) ? 0 : 1; }
    NativeHandle getNativeWindow() const noexcept { return m_window; }
    void setEnabled(bool enabled) noexcept { m_enabled = enabled; }
    bool isEnabled() const noexcept { return m_window != 0 && m_enabled; }
    /// Flags the whole client area for the next paint. Any thread.
    void invalidate() noexcept { m_invalidated.store(true); }
    void setTitle(const std::string& title);
    std::string getTitle() const { return m_title; }
    bool isOpen() const noexcept { return m_opened; }

    /// Creates the top-level window 50 ms from now (when it is not open by then), owned by `owner`'s window.
    void openDeferred(const std::shared_ptr<X11WindowImpl>& owner);
    /// Destroys the top-level window 50 ms from now; nothing for a nested window.
    void closeDeferred();
    /// Creates the child window of the host window held in `host` (an X11 window id as unsigned long
    /// or as void*), at once and mapped. An empty or unusable value creates nothing.
    void createNativeNestedWindow(const vardun::com::ArbitraryType::Ptr& host, const Rectangle& bounds);

    // ---- process-wide: the pump's view ----------------------------------------------------------
    /// Our display connection, opened on first use; null when there is no display.
    static Display* display();
    /// Handles every pending X event of our connection.
    static void processEvents();
    /// Paints every window that was invalidated or exposed.
    static void paintWindows();
    /// Closes our connection when no window is left.
    static void releaseDisplayIfIdle();
    /// Closes our connection now; the server destroys the windows still on it, and implementations
    /// that outlive it no longer touch X.
    static void closeDisplay();
    /// The connection's file descriptor, or -1.
    static int connectionNumber();
    /// Whether a window flagged to end the loop was destroyed since the last call; clears it.
    static bool takeQuitRequest();
    static std::size_t windowCount();

protected:
    void setSelf(const std::weak_ptr<X11WindowImpl>& self) { m_self = self; }

    // The steps WindowImpl fills in.
    virtual void mousePressed(int x, int y, int buttons) = 0;
    virtual void mouseReleased(int x, int y, int buttons) = 0;
    virtual void mouseMoved(int x, int y) = 0;
    virtual void mouseWheelMoved(int x, int y, float rotation) = 0;
    virtual void mouseLeft() = 0;
    virtual void onCreated() = 0;
    virtual void onDestroyed() = 0;
    virtual void boundsUpdated() = 0;
    virtual void draw(const ISurface::Ptr& surface) = 0;

private:
    void openNativeWindow(const std::shared_ptr<X11WindowImpl>& owner);
    void createNativeWindow(NativeHandle owner);
    void destroyNativeWindow();
    void destroyNow();
    void applyBounds();
    void handleEvent(const XEvent& event);
    void onNativeDestroy();
    void onPaint();
    Rectangle readNativeBounds() const;

    NativeHandle m_window = 0;
    // The owner (top-level) or host (nested) window; 0 without one.
    NativeHandle m_parentWindow = 0;
    Rectangle m_bounds{0, 0, 1, 1};
    std::string m_title;
    bool m_opened = false;
    bool m_enabled = true;
    std::atomic<bool> m_invalidated{false};
    // The union of exposed areas since the last paint; not set when nothing was exposed.
    Rectangle m_exposed;
    // What a paint needs of the window, kept so that a paint asks the server nothing: its size as the
    // server last reported it (at creation, then each ConfigureNotify) and its pixel format, read at
    // the first paint (a window's visual never changes; the visual belongs to the display connection,
    // which may close and open anew between two native windows of this object).
    int m_paintWidth = 0;
    int m_paintHeight = 0;
    X11Surface::Format m_format{nullptr, 0};
    std::weak_ptr<X11WindowImpl> m_self;
};

}  // namespace vardun::tavik::components
