/*
 * Remembers the last event made and reads its type, location and buttons to decide what the next
 * raw input becomes, so a release can turn into a click and a move into a drag. The create methods
 * replace m_currentEvent and then pass through send, which serves the listeners before the root.
 */
#include "vardun/tavik/components/events/MouseEventCreator.h"

#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/AComponent.h"

namespace vardun::tavik::components::events {

void MouseEventCreator::copyTo(const Ptr& other) const
{
    other->m_root = m_root;
    other->m_currentEvent = m_currentEvent;
}

MouseEventCreator::Ptr MouseEventCreator::clone() const
{
    auto copy = create();
    copyTo(copy);
    return copy;
}

bool MouseEventCreator::send(const MouseEvent& event)
{
    if (!m_root)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "root==NULL");
    fireEvent(static_cast<void*>(this), event);
    // The root works on a copy, so consuming or changing it during processing leaves
    // m_currentEvent intact for the next input's decisions.
    MouseEvent delivered(event);
    return m_root->processMouseEvent(delivered);
}

bool MouseEventCreator::createPressEvent(const Coordinate& x, const Coordinate& y, int buttons)
{
    m_currentEvent = MouseEvent(m_root, Point2D(x, y), buttons, TAVIK_MOUSE_PRESSED);
    return send(m_currentEvent);
}

bool MouseEventCreator::createReleaseEvent(const Coordinate& x, const Coordinate& y, int buttons)
{
    const Point2D& last = m_currentEvent.getLocation();
    // A click needs the press to be still the current event. Press at (10, 20) and release there
    // gives a click; with a drag to (12, 20) and back in between, the type is DRAGGED and only a
    // release goes out.
    if (m_currentEvent.getType() != TAVIK_MOUSE_PRESSED || last.x != x || last.y != y) {
        m_currentEvent = MouseEvent(m_root, Point2D(x, y), buttons, TAVIK_MOUSE_RELEASED);
        return send(m_currentEvent);
    }
    // A release exactly where the press happened is a click: the release goes out first.
    m_currentEvent = MouseEvent(m_root, Point2D(x, y), buttons, TAVIK_MOUSE_CLICKED);
    MouseEvent released(m_currentEvent);
    released.setType(TAVIK_MOUSE_RELEASED);
    send(released);
    // The caller gets the root's answer to the click; the answer to the release is dropped.
    return send(m_currentEvent);
}

bool MouseEventCreator::createMoveEvent(const Coordinate& x, const Coordinate& y)
{
    const int type = m_currentEvent.getType();
    // The event kept after a release or click may still carry its button, so the button count
    // alone cannot tell that a drag is under way.
    if (m_currentEvent.getButtons() > 0 && type != TAVIK_MOUSE_RELEASED && type != TAVIK_MOUSE_CLICKED) {
        const Point2D& last = m_currentEvent.getLocation();
        // Dropping a held move that goes nowhere keeps the press current, so the release can still
        // become a click.
        if (last.x == x && last.y == y)
            return false;
        m_currentEvent = MouseEvent(m_root, Point2D(x, y), m_currentEvent.getButtons(), TAVIK_MOUSE_DRAGGED);
        return send(m_currentEvent);
    }
    m_currentEvent = MouseEvent(m_root, Point2D(x, y), 0, TAVIK_MOUSE_MOVED);
    return send(m_currentEvent);
}

bool MouseEventCreator::createLeaveEvent()
{
    const int type = m_currentEvent.getType();
    if (m_currentEvent.getButtons() > 0 && type != TAVIK_MOUSE_RELEASED && type != TAVIK_MOUSE_CLICKED)
        return false;
    if (!m_root)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "root==NULL");
    // Both coordinates are negative for any root size: a 200 by 100 root gives (-201, -101).
    const Point2D outside(-1 - m_root->getWidth(), -1 - m_root->getHeight());
    m_currentEvent = MouseEvent(m_root, outside, 0, TAVIK_MOUSE_MOVED);
    return send(m_currentEvent);
}

bool MouseEventCreator::createWheelEvent(const Coordinate& x, const Coordinate& y, float rotation)
{
    m_currentEvent = MouseEvent(m_root, Point2D(x, y), 0, TAVIK_MOUSE_WHEEL);
    m_currentEvent.setWheelRotation(rotation);
    return send(m_currentEvent);
}

}  // namespace vardun::tavik::components::events
