#pragma once
// A mouse action addressed to one component: where it happened (in that component's coordinates and
// on the screen), which button, the wheel turn and the kind of action as one type bit.

#include <memory>
#include <string>

#include "vardun/tavik/components/events/TavikEvent.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik::components {
class AComponent;
}

namespace vardun::tavik::components::events {

enum MouseEventType : int {
    TAVIK_MOUSE_CLICKED = 1,
    TAVIK_MOUSE_DRAGGED = 2,
    TAVIK_MOUSE_ENTERED = 4,
    TAVIK_MOUSE_EXITED = 8,
    TAVIK_MOUSE_MOVED = 16,
    TAVIK_MOUSE_PRESSED = 32,
    TAVIK_MOUSE_RELEASED = 64,
    TAVIK_MOUSE_WHEEL = 128,
};

class MouseEvent : public TavikEvent {
public:
    using ComponentPtr = std::shared_ptr<AComponent>;

    MouseEvent() = default;
    MouseEvent(const Point2D& location, int buttons, int type);
    /// The screen location is the source's conversion of `location` to the screen; (0, 0) without source.
    MouseEvent(ComponentPtr source, const Point2D& location, int buttons, int type);

    const ComponentPtr& getSource() const noexcept { return m_source; }
    const Point2D& getLocation() const noexcept { return m_location; }
    const Point2D& getLocationOnScreen() const noexcept { return m_locationOnScreen; }
    int getButtons() const noexcept { return m_buttons; }
    float getWheelRotation() const noexcept { return m_wheelRotation; }
    int getType() const noexcept { return m_type; }

    /// Replaces the source; both locations stay as they are.
    void setSource(ComponentPtr source) { m_source = std::move(source); }
    void setLocation(const Point2D& location) noexcept { m_location = location; }
    void setType(int type) noexcept { m_type = type; }
    void setWheelRotation(float rotation) noexcept { m_wheelRotation = rotation; }

    /// "source name, Point2D(x, y), TYPE NAMES, buttons, wheel rotation".
    std::string paramString() const;
    /// "MouseEvent(" + paramString + ")".
    std::string toString() const;

private:
    ComponentPtr m_source;
    Point2D m_location{0, 0};
    Point2D m_locationOnScreen{0, 0};
    int m_buttons = 0;
    float m_wheelRotation = 0.0f;
    int m_type = 0;
};

}  // namespace vardun::tavik::components::events
