#include "gui/components/circuit/ui/mouse/KelCircuidMouseListener.h"
#include "gui/components/circuit/ui/mouse/MouseEventDispatch.h"

#include <algorithm>

#include "gui/components/circuit/ui/KelComponentUI.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "vardun/tavik/components/ComponentWrapper.h"
#include "vardun/tavik/components/scrolling/Viewport.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/svg/graphicElements/shapes/Rect.h"
#include "vardun/tavik/svg/style/Style.h"

namespace kel::gui::components::ui {

using vardun::tavik::Rectangle;
using vardun::tavik::components::AComponent;
using vardun::tavik::svg::units::Unit;
namespace mouse = vardun::tavik::components::events;

namespace {

std::shared_ptr<KelCircuidView> viewOf(const mouse::MouseEvent& event)
{
    const auto& source = event.getSource();
    return source ? source->getFirstContainer<KelCircuidView>() : nullptr;
}

void setBandRectangle(KelCircuidMouseListener::RubberBand& band, const vardun::tavik::Point2D& origin, double width,
                      double height)
{
    const auto& rect = band.getElement();
    rect->setX(Unit(origin.x, Unit::PIXEL));
    rect->setY(Unit(origin.y, Unit::PIXEL));
    rect->setWidth(Unit(width, Unit::PIXEL));
    rect->setHeight(Unit(height, Unit::PIXEL));
    band.updateBounds();
}

}  // namespace

KelCircuidMouseListener::KelCircuidMouseListener() : m_rubberBand(RubberBand::create())
{
    setBandRectangle(*m_rubberBand, Point2D(0, 0), 0, 0);
    vardun::tavik::svg::Style style;
    if (vardun::tavik::components::ui::UIManager::instance().getProperty("KelSelection.selectingStyle", style))
        m_rubberBand->setStyle(style);
    m_rubberBand->setVisible(false);
}

KelCircuidMouseListener::~KelCircuidMouseListener() = default;

void KelCircuidMouseListener::onMouseEvent(void*, const MouseEvent& event)
{
    using Self = KelCircuidMouseListener;
    static constexpr detail::MouseHandlers<Self> kHandlers{
        .pressed = &Self::mousePressed,
        .released = &Self::mouseReleased,
        .entered = &Self::mouseEntered,
        .exited = &Self::mouseExited,
        .clicked = &Self::mouseClicked,
        .moved = &Self::mouseMoved,
        .dragged = &Self::mouseDragged,
    };
    detail::dispatchMouseEvent(*this, kHandlers, event);
}

void KelCircuidMouseListener::mousePressed(const MouseEvent& event)
{
    m_pressLocation = event.getLocation();
    m_lastScreenLocation = event.getLocationOnScreen();
    if (event.getButtons() == 1)
        startSelecting(event);
}

void KelCircuidMouseListener::mouseReleased(const MouseEvent& event)
{
    if (event.getButtons() == 1)
        finishSelecting(event);
}

void KelCircuidMouseListener::mouseDragged(const MouseEvent& event)
{
    if (event.getButtons() == 1)
        updateSelecting(event);
    else
        panView(event);
}

void KelCircuidMouseListener::mouseClicked(const MouseEvent& event)
{
    forwardMouseEventToControl(event);
}

void KelCircuidMouseListener::startSelecting(const MouseEvent& event)
{
    const auto view = viewOf(event);
    if (!view)
        return;
    if (m_rubberBand->getParent() != std::static_pointer_cast<vardun::tavik::components::AContainer>(view->getContentPanel()))
        view->addAtZOrder(m_rubberBand, overlayLayer, false);
    setBandRectangle(*m_rubberBand, m_pressLocation, 0, 0);
    m_rubberBand->setVisible(true);
    view->getSelection()->clear();
}

void KelCircuidMouseListener::updateSelecting(const MouseEvent& event)
{
    if (!m_rubberBand->isVisible())
        return;
    const Rectangle old = m_rubberBand->getBounds();
    const Point2D at = event.getLocation();
    setBandRectangle(*m_rubberBand, m_pressLocation, at.x - m_pressLocation.x, at.y - m_pressLocation.y);
    if (auto parent = m_rubberBand->getParent()) {
        parent->redraw(old);
        parent->redraw(m_rubberBand->getBounds());
    }
}

void KelCircuidMouseListener::finishSelecting(const MouseEvent& event)
{
    const auto view = viewOf(event);
    if (!view || !m_rubberBand->isVisible())
        return;
    m_rubberBand->setVisible(false);
    view->redraw();
    KelSelection::Members members;
    collectComponentsInArea(*view, members, m_rubberBand->getBounds(), connectionTargetMinLayer,
                            connectionTargetMaxLayer);
    view->getSelection()->setSelection(members);
}

void KelCircuidMouseListener::collectComponentsInArea(const KelCircuidView& view, KelSelection::Members& out,
                                                      const Rectangle& area, float a, float b)
{
    const float low = std::min(a, b);
    const float high = std::max(a, b);
    // With no child at or above the band's lower end there is nothing to take: starting at the
    // first child would reach below the band.
    const int start = view.getIndexForZOrder(low);
    if (start < 0)
        return;
    const auto& children = view.getContentPanel()->getComponents();
    for (std::size_t i = static_cast<std::size_t>(start); i < children.size(); ++i) {
        const auto child = children[i].get();
        if (!child || !child->isVisible())
            continue;
        float z = KelCircuidView::kMissingZOnSearch;
        child->getClientProperty(kZOrderKey, z);
        if (z > high)
            break;
        if (z < low)
            continue;
        const Point2D centre = child->getLocation() + Point2D(child->getWidth() * 0.5, child->getHeight() * 0.5);
        const Point2D far = area.getFarCorner();
        if (area.getX() <= centre.x && centre.x <= far.x && area.getY() <= centre.y && centre.y <= far.y)
            out.push_back(child);
    }
}

void KelCircuidMouseListener::panView(const MouseEvent& event)
{
    const auto view = viewOf(event);
    if (!view)
        return;
    const auto viewport = view->getViewport();
    const auto content = viewport ? viewport->getView() : nullptr;
    if (!content)
        return;
    Point2D position = viewport->getViewPosition() + (event.getLocationOnScreen() - m_lastScreenLocation);
    // The lower limit first: a content smaller than the view gives a negative position.
    position.x = std::min<double>(std::max<double>(position.x, 0.0), content->getWidth() - view->getWidth());
    position.y = std::min<double>(std::max<double>(position.y, 0.0), content->getHeight() - view->getHeight());
    viewport->setViewPosition(position);
    m_lastScreenLocation = event.getLocationOnScreen();
}

}  // namespace kel::gui::components::ui
