/*
 * Turns mouse events on a selection into movement of the selection and its members. A press stores
 * the pointer's place in view coordinates; each left drag moves everything by the difference from
 * the stored place, lets the view pan after it and stores the new place. Clicks take no part in
 * this and are passed on to the circuit control.
 */
#include "gui/components/circuit/ui/mouse/KelSelectionMouseListener.h"

#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/ui/KelComponentUI.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"

namespace kel::gui::components::ui {

namespace mouse = vardun::tavik::components::events;

namespace {

// Null when the event has no source or the source lies in no circuit view; the handlers then do
// nothing.
std::shared_ptr<KelCircuidView> viewOf(const mouse::MouseEvent& event)
{
    const auto& source = event.getSource();
    return source ? source->getFirstContainer<KelCircuidView>() : nullptr;
}

}  // namespace

KelSelectionMouseListener::~KelSelectionMouseListener() = default;

void KelSelectionMouseListener::onMouseEvent(void*, const MouseEvent& event)
{
    switch (event.getType()) {
    case mouse::TAVIK_MOUSE_CLICKED:
        mouseClicked(event);
        break;
    case mouse::TAVIK_MOUSE_DRAGGED:
        mouseDragged(event);
        break;
    case mouse::TAVIK_MOUSE_PRESSED:
        mousePressed(event);
        break;
    default:
        break;
    }
}

void KelSelectionMouseListener::mousePressed(const MouseEvent& event)
{
    // Drags measure from this point, so a press must come first: the field starts at infinity,
    // which gives no usable offset.
    if (const auto view = viewOf(event))
        m_lastLocation = view->convertPointFromScreen(event.getLocationOnScreen());
}

void KelSelectionMouseListener::mouseDragged(const MouseEvent& event)
{
    // The comparison is exact, so a value that reports anything besides 1 is ignored.
    if (event.getButtons() != 1)
        return;
    const auto view = viewOf(event);
    auto selection = std::dynamic_pointer_cast<KelSelection>(event.getSource());
    if (!view || !selection)
        return;
    const Point2D current = view->convertPointFromScreen(event.getLocationOnScreen());
    const vardun::tavik::Rectangle before = selection->getBounds();
    // With the last point at (10, 10) and the pointer now at (14, 13), everything moves by (4, 3).
    moveSelection(*selection, current - m_lastLocation);
    // Points of the view, not of the content: a pan leaves the pointer's point as it was, so the
    // next motion moves the members only by as much as the pointer moves.
    view->panToFollow(selection->getBounds(), current - m_lastLocation);
    // Stored only now, because the move and the pan both need the previous point.
    m_lastLocation = current;
    if (auto parent = selection->getParent())
        parent->redraw(before);
    selection->redraw();
}

void KelSelectionMouseListener::mouseClicked(const MouseEvent& event)
{
    if (viewOf(event))
        forwardMouseEventToControl(event);
}

void KelSelectionMouseListener::moveSelection(KelSelection& selection, const Point2D& offset)
{
    // Members are held weakly, and one that no longer exists is skipped. All parts get the same
    // offset, so their places relative to each other stay.
    for (const auto& weak : selection.getMembers())
        if (auto member = weak.lock())
            member->setLocation(member->getLocation() + offset);
    selection.setLocation(selection.getLocation() + offset);
    if (const auto& formatter = selection.getFormatter())
        formatter->setLocation(formatter->getLocation() + offset);
}

}  // namespace kel::gui::components::ui
