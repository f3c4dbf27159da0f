#pragma once
// The mouse listener of a circuit view's content panel (the canvas). A left press and drag draws a
// rubber band; its release selects the components of the node layers (z 3.0 to 4.5) whose centres
// lie inside the band. A drag with any other button pans the view, clamped to the content. Every
// click goes to the circuit controller (a right click opens the context menu there).
//
// The circuit view's delegate holds the listener by value and connects onMouseEvent to the content
// panel's mouse events. The rubber band is made with the listener and added to the view at its first
// use; it stays there, hidden while no band is drawn. Window thread only; no lock of its own.

#include <memory>

#include "gui/components/circuit/KelSelection.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/geometry/Point2D.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik::components {
template <class Element>
class ComponentWrapper;
}
namespace vardun::tavik::svg::graphicElements {
class Rect;
}

namespace kel::gui::components {
class KelCircuidView;
}

namespace kel::gui::components::ui {

class KelCircuidMouseListener {
public:
    using MouseEvent = vardun::tavik::components::events::MouseEvent;
    using Point2D = vardun::tavik::Point2D;
    using RubberBand = vardun::tavik::components::ComponentWrapper<vardun::tavik::svg::graphicElements::Rect>;

    /// Makes the rubber band: a rectangle in px, styled by "KelSelection.selectingStyle" when filed.
    KelCircuidMouseListener();
    virtual ~KelCircuidMouseListener();

    /// Dispatches by the event's type; wheel events and unknown types are ignored.
    void onMouseEvent(void* source, const MouseEvent& event);

    virtual void panView(const MouseEvent& event);
    virtual void startSelecting(const MouseEvent& event);
    virtual void updateSelecting(const MouseEvent& event);
    virtual void finishSelecting(const MouseEvent& event);
    virtual void mousePressed(const MouseEvent& event);
    virtual void mouseReleased(const MouseEvent& event);
    virtual void mouseEntered(const MouseEvent&) {}
    virtual void mouseExited(const MouseEvent&) {}
    virtual void mouseClicked(const MouseEvent& event);
    virtual void mouseMoved(const MouseEvent&) {}
    virtual void mouseDragged(const MouseEvent& event);
    virtual void mouseWheelMoved(const MouseEvent&) {}

    const std::shared_ptr<RubberBand>& getRubberBand() const { return m_rubberBand; }

    /// Appends to `out` the visible children of the view's content panel with a z order from the
    /// smaller to the larger of `a` and `b` whose centres lie inside `area` or on its border. A child
    /// without z order counts as the smallest positive float; children below the band are never taken.
    static void collectComponentsInArea(const KelCircuidView& view, KelSelection::Members& out,
                                        const vardun::tavik::Rectangle& area, float a, float b);

private:
    Point2D m_pressLocation{0, 0};
    Point2D m_lastScreenLocation{0, 0};
    std::shared_ptr<RubberBand> m_rubberBand;
};

}  // namespace kel::gui::components::ui
