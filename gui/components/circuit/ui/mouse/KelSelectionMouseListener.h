#pragma once
// The mouse listener of a circuit view's selection: a left drag moves the selection, every member
// still alive and the formatter's base point by the pointer's movement; clicks inside a circuit view
// go to the circuit controller. The selection's delegate owns the listener and connects it to the
// selection's mouse events. Window thread only.

#include <limits>
#include <memory>

#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/geometry/Point2D.h"

namespace kel::gui::components {
class KelSelection;
}

namespace kel::gui::components::ui {

class KelSelectionMouseListener {
public:
    using MouseEvent = vardun::tavik::components::events::MouseEvent;
    using Point2D = vardun::tavik::Point2D;

    KelSelectionMouseListener() = default;
    virtual ~KelSelectionMouseListener();

    /// Dispatches clicks, drags and presses; other types are ignored.
    virtual void onMouseEvent(void* source, const MouseEvent& event);

    virtual void mousePressed(const MouseEvent& event);
    virtual void mouseDragged(const MouseEvent& event);
    virtual void mouseClicked(const MouseEvent& event);

    /// Moves every live member, the selection and its formatter's base point by `offset`.
    static void moveSelection(KelSelection& selection, const Point2D& offset);

    const Point2D& getLastLocation() const { return m_lastLocation; }

private:
    Point2D m_lastLocation{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
};

}  // namespace kel::gui::components::ui
