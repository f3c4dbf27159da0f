/*
 * Keeps a scroll pane's two bars, its viewport and its headers in step. A bar's change event
 * writes one coordinate of the view position, and a viewport's change event writes ranges and
 * values back to both bars, so the two directions feed each other through listeners. The pane is
 * held weakly and looked up again in each handler, which does nothing once it is gone. setSelf has
 * to be called before installUI, because the listeners capture this and are tracked through that
 * weak pointer.
 */
#include "vardun/tavik/components/basicLookAndFeel/BasicScrollPaneUI.h"

#include <algorithm>

namespace vardun::tavik::components::ui::basic {

Dimension BasicScrollPaneUI::getMaximumSize(const AComponent&) const
{
    return Dimension(32767, 32767);
}

void BasicScrollPaneUI::installUI(AComponent& component)
{
    AComponentUI::installUI(component);
    // A component that is no scroll pane keeps the base installation and gets no listeners.
    const auto pane = std::dynamic_pointer_cast<ScrollPane>(component.getPtr());
    if (!pane)
        return;
    m_scrollpane = pane;
    const std::weak_ptr<BasicScrollPaneUI> self = m_self;
    using Model = DefaultBoundedRangeModel;
    if (const auto bar = pane->getVerticalScrollbar())
        bar->Model::ChangeSender::addTrackedEventListener([this](void*, const Model::ChangeEvent&) { onVerticalChanged(); },
                                                          self);
    if (const auto bar = pane->getHorizontalScrollbar())
        bar->Model::ChangeSender::addTrackedEventListener(
            [this](void*, const Model::ChangeEvent&) { onHorizontalChanged(); }, self);
    if (const auto viewport = pane->getViewport())
        viewport->Viewport::ChangeSender::addTrackedEventListener(
            [this](void*, const vardun::com::events::ChangedEvent<Viewport>&) { syncScrollPaneWithViewport(); }, self);
    pane->AComponent::MouseSender::addTrackedEventListener(
        [this](void*, const events::MouseEvent& event) { onWheel(event); }, self);
    pane->setMouseWheelEventsEnabled(true);
}

void BasicScrollPaneUI::onVerticalChanged()
{
    const auto pane = m_scrollpane.lock();
    const auto viewport = pane ? pane->getViewport() : ScrollPane::ViewportPtr();
    const auto bar = pane ? pane->getVerticalScrollbar() : ScrollPane::ScrollbarPtr();
    if (!viewport || !bar)
        return;
    // The current position is read first so that only y changes and the horizontal scroll stays
    // where it is.
    Point2D position = viewport->getViewPosition();
    position.y = bar->getValue();
    viewport->setViewPosition(position);
}

void BasicScrollPaneUI::onHorizontalChanged()
{
    const auto pane = m_scrollpane.lock();
    const auto viewport = pane ? pane->getViewport() : ScrollPane::ViewportPtr();
    const auto bar = pane ? pane->getHorizontalScrollbar() : ScrollPane::ScrollbarPtr();
    if (!viewport || !bar)
        return;
    Point2D position = viewport->getViewPosition();
    position.x = bar->getValue();
    viewport->setViewPosition(position);
}

void BasicScrollPaneUI::syncScrollPaneWithViewport()
{
    const auto pane = m_scrollpane.lock();
    const auto viewport = pane ? pane->getViewport() : ScrollPane::ViewportPtr();
    if (!viewport)
        return;
    const Dimension extent = viewport->getExtentSize();
    const Dimension view = viewport->getViewSize();
    const Point2D position = viewport->getViewPosition();
    if (const auto bar = pane->getVerticalScrollbar()) {
        // The last valid position is view minus extent: a view of 500 with 200 visible turns a
        // position of 400 into 300. A view smaller than the extent gives a negative limit, which
        // the outer max turns into 0.
        const Coordinate value = std::max<Coordinate>(0, std::min<double>(position.y, view.height - extent.height));
        // The adjusting flag is handed back as it was, so a sync in the middle of a thumb drag
        // does not end the adjustment.
        bar->setRangeProperties(value, extent.height, 0, view.height, bar->getValueIsAdjusting());
    }
    if (const auto bar = pane->getHorizontalScrollbar()) {
        const Coordinate value = std::max<Coordinate>(0, std::min<double>(position.x, view.width - extent.width));
        bar->setRangeProperties(value, extent.width, 0, view.width, bar->getValueIsAdjusting());
    }
    // The row header follows the vertical position only and the column header the horizontal one,
    // each staying at 0 on its other axis.
    if (const auto header = pane->getRowHeader())
        header->setViewPosition(Point2D(0, position.y));
    if (const auto header = pane->getColumnHeader())
        header->setViewPosition(Point2D(position.x, 0));
}

void BasicScrollPaneUI::onWheel(const events::MouseEvent& event)
{
    if (event.getType() != events::TAVIK_MOUSE_WHEEL)
        return;
    const auto pane = m_scrollpane.lock();
    const auto bar = pane ? pane->getVerticalScrollbar() : ScrollPane::ScrollbarPtr();
    // With value 100, a block increment of 30 and a rotation of 2 the bar is asked for 160; a
    // negative rotation goes back. No limit is applied here, so the range is left to the bar.
    if (bar)
        bar->setValue(bar->getValue() + event.getWheelRotation() * bar->getBlockIncrement());
}

}  // namespace vardun::tavik::components::ui::basic
