#pragma once
// Turns a native window's four raw mouse inputs (button down, button up, pointer moved, wheel
// turned) into toolkit mouse events (pressed, released, clicked, moved, dragged, wheel), sends each
// to its own listeners and hands it to the window's root component. Entered and exited events are
// made by the container routing, not here; the pointer leaving the window reaches it as a move to
// a point outside the root. Window thread only.

#include <memory>

#include "vardun/com/events/EventSender.h"
#include "vardun/tavik/components/events/MouseEvent.h"

namespace vardun::tavik::components::events {

class MouseEventCreator : public vardun::com::events::EventSender<MouseEvent> {
public:
    using Ptr = std::shared_ptr<MouseEventCreator>;

    static Ptr create() { return Ptr(new MouseEventCreator()); }

    /// Gives `other` copies of this creator's root and current event; its listeners stay.
    virtual void copyTo(const Ptr& other) const;
    /// A new creator with this one's root and current event, without listeners.
    virtual Ptr clone() const;
    virtual void setRoot(const MouseEvent::ComponentPtr& root) { m_root = root; }

    // Each raises IllegalStateException "root==NULL" without a root (the current event has already
    // been replaced then); the answer is the root's handling result.
    virtual bool createPressEvent(const Coordinate& x, const Coordinate& y, int buttons);
    virtual bool createReleaseEvent(const Coordinate& x, const Coordinate& y, int buttons);
    virtual bool createMoveEvent(const Coordinate& x, const Coordinate& y);
    virtual bool createWheelEvent(const Coordinate& x, const Coordinate& y, float rotation);
    /// The pointer left the window (another window, one of ours or a box, now lies under it): a move
    /// outside the root, so whatever the pointer was over hears it leave. Nothing while a button is
    /// held: the pressed component keeps the drag wherever the pointer goes.
    virtual bool createLeaveEvent();

    const MouseEvent& getCurrentEvent() const noexcept { return m_currentEvent; }
    const MouseEvent::ComponentPtr& getRoot() const noexcept { return m_root; }

protected:
    MouseEventCreator() = default;

private:
    bool send(const MouseEvent& event);

    MouseEvent m_currentEvent;
    MouseEvent::ComponentPtr m_root;
};

}  // namespace vardun::tavik::components::events
