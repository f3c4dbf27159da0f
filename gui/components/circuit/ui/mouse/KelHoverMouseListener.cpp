/*
 * Moves a hover marker with the pointer until a click takes it away. The events come from the
 * whole window, so the handlers find the circuit view from the weakly held marker, not from the
 * event's source. A move hands the offset to the inherited moveSelection; a click drops the
 * reference, after which both handlers return at once.
 */
#include "gui/components/circuit/ui/mouse/KelHoverMouseListener.h"
#include "gui/components/circuit/ui/mouse/MouseEventDispatch.h"

#include "gui/components/circuit/KelHover.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "vardun/tavik/components/scrolling/Viewport.h"

namespace kel::gui::components::ui {

KelHoverMouseListener::~KelHoverMouseListener() = default;

void KelHoverMouseListener::onMouseEvent(void*, const MouseEvent& event)
{
    using Self = KelHoverMouseListener;
    // The other slots stay null and the dispatcher skips them, so the inherited press and drag
    // handlers are not reached from here.
    static constexpr detail::MouseHandlers<Self> kHandlers{.clicked = &Self::mouseClicked, .moved = &Self::mouseMoved};
    detail::dispatchMouseEvent(*this, kHandlers, event);
}

void KelHoverMouseListener::mouseMoved(const MouseEvent& event)
{
    const auto hover = m_hover.lock();
    if (!hover)
        return;
    const auto view = hover->getFirstContainer<KelCircuidView>();
    if (!view || !view->getViewport())
        return;
    // The marker lives in the content panel: the pointer is taken there from the screen, so that
    // the viewport's place in the window counts as well as its view position.
    const Point2D target = view->getContentPanel()->convertPointFromScreen(event.getLocationOnScreen());
    // A marker at (100, 50) sized 40 by 20 has its centre at (120, 60); a pointer at (130, 65)
    // then gives the offset (10, 5).
    const Point2D centre = hover->getLocation() + Point2D(hover->getWidth() * 0.5, hover->getHeight() * 0.5);
    // Taken before the move, since the parent has to repaint the area the marker leaves.
    const vardun::tavik::Rectangle before = hover->getBounds();
    moveSelection(*hover, target - centre);
    if (auto parent = hover->getParent())
        parent->redraw(before);
    hover->redraw();
}

void KelHoverMouseListener::mouseClicked(const MouseEvent&)
{
    const auto hover = m_hover.lock();
    if (!hover)
        return;
    const auto view = hover->getFirstContainer<KelCircuidView>();
    if (!view)
        return;
    view->remove(hover);
    m_hover.reset();
}

}  // namespace kel::gui::components::ui
