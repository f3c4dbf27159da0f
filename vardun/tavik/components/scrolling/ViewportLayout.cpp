/*
 * Sizes and places the view of a viewport. A pass starts from the view's preferred size, lets a
 * scrollable view take the viewport's width or height instead, corrects the horizontal position
 * against the result, and hands position and size back to the viewport. The layout itself stores
 * nothing about a container.
 */
#include "vardun/tavik/components/scrolling/ViewportLayout.h"

#include <algorithm>

#include "vardun/tavik/components/scrolling/IScrollable.h"
#include "vardun/tavik/components/scrolling/Viewport.h"

namespace vardun::tavik::components {

std::shared_ptr<ViewportLayout> ViewportLayout::create()
{
    auto layout = std::make_shared<ViewportLayout>();
    layout->setSelf(layout);
    return layout;
}

std::shared_ptr<ViewportLayout> ViewportLayout::getSharedInstance()
{
    static const std::shared_ptr<ViewportLayout> s_shared = create();
    return s_shared;
}

Dimension ViewportLayout::preferredLayoutSize(ContainerPtr container)
{
    const auto viewport = std::dynamic_pointer_cast<Viewport>(container);
    const auto view = viewport ? viewport->getView() : AComponent::Ptr();
    if (!view)
        return Dimension(0, 0);
    // A scrollable view states the size it wants to be seen at, which can differ from its full
    // preferred size.
    if (const auto* scrollable = dynamic_cast<const IScrollable*>(view.get()))
        return scrollable->getPreferredScrollableViewportSize();
    return view->getPreferredSize();
}

void ViewportLayout::layoutContainer(ContainerPtr container)
{
    const auto viewport = std::dynamic_pointer_cast<Viewport>(container);
    if (!viewport)
        return;
    const auto view = viewport->getView();
    if (!view)
        return;
    const auto* scrollable = dynamic_cast<const IScrollable*>(view.get());

    const Dimension viewPrefSize = view->getPreferredSize();
    const Dimension vpSize = viewport->getSize();
    const Dimension extent = viewport->toViewCoordinates(vpSize);
    Dimension viewSize = viewPrefSize;
    if (scrollable) {
        if (scrollable->getScrollableTracksViewportWidth())
            viewSize.width = vpSize.width;
        if (scrollable->getScrollableTracksViewportHeight())
            viewSize.height = vpSize.height;
    }

    Point2D pos = viewport->getViewPosition();
    if (!scrollable || !viewport->getParent()) {
        // With a view 220 wide, an extent of 200 and x at 50, the visible part would end at 250,
        // so x falls back to 20. A view narrower than the extent gets 0.
        if (pos.x + extent.width > viewSize.width)
            pos.x = std::max(0.0, viewSize.width - extent.width);
    } else if (extent.width > viewSize.width) {
        // A narrow scrollable view sits at the viewport's right edge.
        pos.x = viewSize.width - extent.width;
    } else {
        // For a view 500 wide and an extent of 200, x is held between 0 and 300.
        pos.x = std::max(0.0, std::min<double>(viewSize.width - extent.width, pos.x));
    }

    // This must follow the correction of x: a narrow view has just been put back to 0 and can now
    // widen.
    if (!scrollable) {
        // The view grows to fill the viewport while its origin shows.
        if (pos.x == 0 && vpSize.width > viewPrefSize.width)
            viewSize.width = vpSize.width;
        if (pos.y == 0 && vpSize.height > viewPrefSize.height)
            viewSize.height = vpSize.height;
    }
    viewport->setViewPosition(pos);
    viewport->setViewSize(viewSize);
}

}  // namespace vardun::tavik::components
