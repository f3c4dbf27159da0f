#pragma once
// The native window behind every toolkit Window: the contract that the X11 implementation (and the
// remote one that forwards to another process) meet. The Window owns it through a shared pointer,
// hands it the root pane to draw, sets its flags, opens and closes it and listens to its three
// events; each event is sent with the implementation itself as source.
//
// Lifecycle: made closed with flag word 0 (or, nested in a host window, open from the start and never
// sending OnOpenEvent). The native window's destruction, by whoever, sends OnCloseEvent; moving or
// resizing sends OnBoundsChanged. Destroying an implementation whose native window is open destroys it
// without OnCloseEvent. Window thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "vardun/com/events/EventSender.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/geometry/Point2D.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik::components {

class RootPane;

/// Sent once the native window exists.
struct OnOpenEvent {
};
/// Sent once the native window has been destroyed.
struct OnCloseEvent {
};
/// Sent after the native window moved or changed size; origin (0, 0), the window's new size.
struct OnBoundsChanged {
    Rectangle bounds;
};

class AWindowImpl : public vardun::com::events::EventSender<OnOpenEvent>,
                    public vardun::com::events::EventSender<OnCloseEvent>,
                    public vardun::com::events::EventSender<OnBoundsChanged> {
public:
    using Ptr = std::shared_ptr<AWindowImpl>;
    using OpenSender = vardun::com::events::EventSender<OnOpenEvent>;
    using CloseSender = vardun::com::events::EventSender<OnCloseEvent>;
    using BoundsSender = vardun::com::events::EventSender<OnBoundsChanged>;
    using MouseSender = vardun::com::events::EventSender<events::MouseEvent>;

    /// The mouse-event sender of the window's mouse event creator; null while there is none.
    virtual MouseSender* getMouseEventCreator() = 0;
    /// Creates and shows the native window of a top-level window (50 ms later).
    virtual void open() = 0;
    /// Destroys the native window of a top-level window (50 ms later).
    virtual void close() = 0;
    /// Origin in screen coordinates (of the client area) for top-level windows.
    virtual void setBounds(const Rectangle& bounds) = 0;
    /// The X11 window id as a pointer-sized value; null without a native window.
    virtual void* getNativeHandle() = 0;
    virtual void setSize(const Dimension& size);
    virtual void setLocation(const Point2D& location);
    virtual Rectangle getBounds() = 0;
    /// The bounds of the native parent window; four zeros when there is none.
    virtual Rectangle getParentBounds() = 0;
    /// The width of the border the native window draws around its client area, outside its bounds.
    virtual Coordinate getBorderWidth() { return 0; }
    virtual Dimension getSize();
    virtual Point2D getLocation();
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() = 0;
    /// Asks for the window to be painted again. Any thread: it only flags work for the window thread.
    virtual void invalidate(const Rectangle& area) = 0;
    virtual void setRootPane(const std::shared_ptr<RootPane>& rootPane) = 0;
    /// Accepts and drops a pointer; kept for implementations that forward every operation.
    virtual void reservedSetter(const std::shared_ptr<void>&) {}
    virtual void setFlag(int flag, bool on) = 0;
    virtual void setFlags(int flags) = 0;
    virtual bool testFlag(int flag) = 0;
    virtual bool isOpen() = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual std::string getTitle() = 0;
    /// The thread that made the implementation (the window thread). Any thread.
    virtual std::thread::id getThreadId() = 0;

    virtual ~AWindowImpl() = default;

protected:
    void fireOpen() { OpenSender::fireEvent(static_cast<void*>(this), OnOpenEvent{}); }
    void fireClose() { CloseSender::fireEvent(static_cast<void*>(this), OnCloseEvent{}); }
    void fireBounds(const Rectangle& bounds)
    {
        BoundsSender::fireEvent(static_cast<void*>(this), OnBoundsChanged{bounds});
    }

    friend class Window;
};

}  // namespace vardun::tavik::components
