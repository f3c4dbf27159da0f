/*
 * Shows one view through a fixed window and scrolls by moving that view to negative locations.
 * Position and size changes fire a state change, which lets listeners follow. Drawing goes
 * straight to the context or through a backing image; setViewPosition marks a scroll as under way,
 * and draw then shifts the image by the distance from m_lastPaintPosition and repaints only the
 * uncovered strip. Resizing the viewport drops the image, and draw makes a new one.
 */
#include "vardun/tavik/components/scrolling/Viewport.h"

#include <algorithm>
#include <cmath>

#include "vardun/tavik/components/scrolling/ViewportLayout.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"
#include "vardun/tavik/components/windows/IRedrawManager.h"
#include "vardun/tavik/drawing/ITavikFactory.h"

namespace vardun::tavik::components {

namespace {

/// The common part of two rectangles; zero size when they do not overlap.
Rectangle intersection(const Rectangle& a, const Rectangle& b)
{
    const Coordinate x0 = std::max(a.getX(), b.getX());
    const Coordinate y0 = std::max(a.getY(), b.getY());
    const Coordinate x1 = std::min(a.getX() + a.getWidth(), b.getX() + b.getWidth());
    const Coordinate y1 = std::min(a.getY() + a.getHeight(), b.getY() + b.getHeight());
    return Rectangle(x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0));
}

}  // namespace

// Calls made from a constructor use this class's own createLayoutManager, so a derived class that
// wants another layout has to set it itself.
Viewport::Viewport()
{
    setName("Viewport");
    setLayout(createLayoutManager());
    setOpaque(true);
}

AComponent::UIPtr Viewport::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<Viewport>() : UIPtr();
}

std::shared_ptr<ALayoutManager> Viewport::createLayoutManager()
{
    return ViewportLayout::getSharedInstance();
}

void Viewport::fireStateChanged()
{
    // The sender becomes void* by way of AComponent*, so a receiver has to cast it back to exactly
    // AComponent*; another type could give a wrong address.
    ChangeSender::fireEvent(static_cast<void*>(static_cast<AComponent*>(this)),
                            vardun::com::events::ChangedEvent<Viewport>(std::dynamic_pointer_cast<Viewport>(getPtr())));
}

// ---- geometry --------------------------------------------------------------------------------

void Viewport::setBounds(const Rectangle& bounds)
{
    // Compared before the base class stores the new bounds, as the old size is gone afterwards. A
    // pure move keeps the image and fires nothing.
    const bool resized = bounds.getWidth() != getWidth() || bounds.getHeight() != getHeight();
    if (resized)
        m_backingStore.reset();
    AContainer::setBounds(bounds);
    if (resized)
        fireStateChanged();
}

void Viewport::setExtentSize(const Dimension& size)
{
    if (size != getExtentSize()) {
        setSize(size);
        fireStateChanged();
    }
}

void Viewport::setScrollMode(int mode)
{
    m_scrollMode = mode;
    m_backingStoreEnabled = mode == SCROLL_BACKING_STORE;
}

// ---- the view --------------------------------------------------------------------------------

AComponent::Ptr Viewport::getView() const
{
    return getComponentCount() > 0 ? getComponent(0) : Ptr();
}

Point2D Viewport::getViewLocation() const
{
    const auto view = getView();
    return view ? view->getLocation() : Point2D(0, 0);
}

Point2D Viewport::getViewPosition() const
{
    const Point2D location = getViewLocation();
    // Position is the view's location with the sign turned: a view located at (-30, -40) is
    // scrolled to position (30, 40).
    return Point2D(-location.x, -location.y);
}

Rectangle Viewport::getViewRect() const
{
    const Dimension extent = getExtentSize();
    return Rectangle(getViewPosition(), extent.width, extent.height);
}

Dimension Viewport::getViewSize() const
{
    const auto view = getView();
    if (!view)
        return Dimension(0, 0);
    // Until setViewSize has changed the size, the preferred size is reported. setView clears the
    // flag, so a size set for the former view does not carry over.
    return m_viewSizeSet ? view->getSize() : view->getPreferredSize();
}

void Viewport::setView(const Ptr& view)
{
    // Runs backwards, since removing a child shifts the indices of those after it.
    for (int index = getComponentCount() - 1; index >= 0; --index)
        remove(getComponent(index));
    m_viewSizeSet = false;
    if (view)
        addImpl(ComponentRef(view), -1, {});
    // The first view ever set fires no state change; each later call does, including one with
    // null.
    if (m_hasHadView)
        fireStateChanged();
    else if (view)
        m_hasHadView = true;
    revalidate();
    redraw();
}

void Viewport::setViewPosition(const Point2D& position)
{
    const auto view = getView();
    if (!view)
        return;
    const Point2D newLocation(-position.x, -position.y);
    if (newLocation == view->getLocation())
        return;
    // Lets the next draw reuse the old pixels. An unchanged position has already returned above
    // and fires nothing.
    m_scrollUnderway = true;
    view->setLocation(newLocation);
    revalidate();
    fireStateChanged();
}

void Viewport::setViewSize(const Dimension& size)
{
    const auto view = getView();
    if (!view || view->getSize() == size)
        return;
    // The old pixels need not match a resized view, so the next draw repaints everything instead
    // of shifting.
    m_scrollUnderway = false;
    view->setSize(size);
    m_viewSizeSet = true;
    fireStateChanged();
}

// ---- scrolling -------------------------------------------------------------------------------

Coordinate Viewport::positionAdjustment(Coordinate parentLength, Coordinate childLength, Coordinate childAt)
{
    // Answers how far to move the child, given relative to the parent's start, to bring it into
    // view. A child lying fully inside, or covering the parent completely, needs no move.
    if (childAt >= 0 && childLength + childAt <= parentLength)
        return 0;
    if (childAt <= 0 && childLength + childAt >= parentLength)
        return 0;
    // Past the far end but small enough: the ends are aligned. Parent 100, child 20 at 90 gives
    // 100 - 90 - 20 = -10.
    if (childAt > 0 && childLength <= parentLength)
        return parentLength - childAt - childLength;
    // A child at least as long as the parent that starts inside it is aligned at the start: 150 at
    // 30 gives -30.
    if (childAt >= 0 && childLength >= parentLength)
        return -childAt;
    if (childAt <= 0 && childLength <= parentLength)
        return -childAt;
    // A long child whose end lies inside the parent is aligned at the end: parent 100, child 150
    // at -80 gives 100 + 80 - 150 = 30.
    if (childAt < 0 && childLength >= parentLength)
        return parentLength - childAt - childLength;
    return 0;
}

void Viewport::scrollRectToVisible(const Rectangle& rectangle)
{
    const auto view = getView();
    if (!view)
        return;
    // The limits below use the view's size, so a pending layout is carried out now. The root is
    // then taken off the redraw manager's list, as its validation is done.
    if (!view->isValid()) {
        if (auto validateRoot = getValidateRoot()) {
            validateRoot->validate();
            if (auto manager = IRedrawManager::currentManager(*this))
                manager->removeInvalidComponent(validateRoot);
        }
    }
    // The rectangle is relative to the viewport, not to the view: x 0 is the left edge of what is
    // visible now.
    const Coordinate dx = positionAdjustment(getWidth(), rectangle.getWidth(), rectangle.getX());
    const Coordinate dy = positionAdjustment(getHeight(), rectangle.getHeight(), rectangle.getY());
    if (dx == 0 && dy == 0)
        return;
    Point2D pos = getViewPosition();
    const Point2D start = pos;
    const Dimension viewSize = view->getSize();
    const Dimension extent = getExtentSize();
    // Subtracted because the adjustment moves the view and the position runs the other way: dx -10
    // scrolls 10 further right.
    pos.x -= dx;
    pos.y -= dy;
    // Keeps the view's edges from being scrolled past. With a 300 wide view and an extent of 100,
    // x 250 becomes 200; a view smaller than the extent stays at 0. An invalid view's size is not
    // relied on.
    if (view->isValid()) {
        if (pos.x + extent.width > viewSize.width)
            pos.x = std::max(0.0, viewSize.width - extent.width);
        else if (pos.x < 0)
            pos.x = 0;
        if (pos.y + extent.height > viewSize.height)
            pos.y = std::max(0.0, viewSize.height - extent.height);
        else if (pos.y < 0)
            pos.y = 0;
    }
    if (pos != start) {
        setViewPosition(pos);
        // Cancels the mark set by setViewPosition, so this jump is painted in full rather than by
        // shifting.
        m_scrollUnderway = false;
    }
}

// ---- painting --------------------------------------------------------------------------------

bool Viewport::computeBlit(Coordinate dx, Coordinate dy, Point2D& blitFrom, Point2D& blitTo, Dimension& blitSize,
                           Rectangle& blitPaint) const
{
    // dx and dy are the view's movement since the last paint. With an extent of 100 x 80 and dy
    // -20, rows 20 to 80 are copied to 0 and the strip from 60 to 80 is left to paint. Diagonal
    // moves and moves of a full extent or more return false with the outputs untouched.
    const Dimension extent = getExtentSize();
    if (dx == 0 && dy != 0 && std::abs(dy) < extent.height) {
        Coordinate paintY;
        if (dy < 0) {
            blitFrom.y = -dy;
            blitTo.y = 0;
            paintY = extent.height + dy;
        } else {
            blitFrom.y = 0;
            blitTo.y = dy;
            paintY = 0;
        }
        blitFrom.x = blitTo.x = 0;
        blitSize = Dimension(extent.width, extent.height - std::abs(dy));
        blitPaint = Rectangle(0, paintY, extent.width, std::abs(dy));
        return true;
    }
    // The same for sideways moves: dx 30 with extent 100 copies 70 columns from 0 to 30 and leaves
    // columns 0 to 30 to paint.
    if (dy == 0 && dx != 0 && std::abs(dx) < extent.width) {
        Coordinate paintX;
        if (dx < 0) {
            blitFrom.x = -dx;
            blitTo.x = 0;
            paintX = extent.width + dx;
        } else {
            blitFrom.x = 0;
            blitTo.x = dx;
            paintX = 0;
        }
        blitFrom.y = blitTo.y = 0;
        blitSize = Dimension(extent.width - std::abs(dx), extent.height);
        blitPaint = Rectangle(paintX, 0, std::abs(dx), extent.height);
        return true;
    }
    return false;
}

AComponent::ContextPtr Viewport::getBackingStoreGraphics(const ContextPtr& context, const Rectangle& clip) const
{
    // Draws into m_backingStore, which must exist. Font and colours are carried over so that
    // children paint as they would on the caller's context.
    auto backing = getTavikFactory()->createContext(m_backingStore);
    backing->setFont(context->getCurrentFont());
    backing->setFillColor(context->getFillColor());
    backing->setStrokeColor(context->getStrokeColor());
    backing->clip(clip);
    return backing;
}

void Viewport::paintViaBackingStore(const ContextPtr& context)
{
    AContainer::draw(getBackingStoreGraphics(context, context->clipExtents()));
    context->drawSurface(m_backingStore, 1.0);
}

void Viewport::paintViaBackingStore(const ContextPtr& context, const Rectangle& clip)
{
    // A new backing store is filled completely, whatever the caller's clip: later scrolls copy its
    // pixels, and a part left unpainted would be copied onto the screen.
    AContainer::draw(getBackingStoreGraphics(context, Rectangle(0, 0, getWidth(), getHeight())));
    context->clip(clip);
    context->drawSurface(m_backingStore, 1.0);
}

void Viewport::draw(const ContextPtr& context)
{
    // Written as a negated comparison so that a NaN size also returns.
    if (!(getWidth() > 0) || !(getHeight() > 0))
        return;
    const auto view = getView();
    if (!m_backingStoreEnabled || !view) {
        AContainer::draw(context);
        m_lastPaintPosition = getViewLocation();
        return;
    }
    const Rectangle viewBounds = view->getBounds();
    if (!isOpaque())
        context->clip(Rectangle(0, 0, viewBounds.getWidth(), viewBounds.getHeight()));

    bool painted = false;
    if (!m_backingStore) {
        try {
            m_backingStore = getTavikFactory()->createImageSurface(static_cast<std::int32_t>(getWidth()),
                                                                   static_cast<std::int32_t>(getHeight()));
        } catch (...) {
            // No backing store: paint directly from the next redraw on.
            setScrollMode(SCROLL_BLIT);
            return;
        }
        const Rectangle clip = context->clipExtents();
        // Only a clip of a different size needs the overload that fills the whole image; otherwise
        // the ordinary paint at the end covers it.
        if (clip.getWidth() != getWidth() || clip.getHeight() != getHeight()) {
            if (isOpaque())
                context->clip(Rectangle(0, 0, getWidth(), getHeight()));
            else
                context->clip(Rectangle(0, 0, std::min(viewBounds.getWidth(), getWidth()),
                                        std::min(viewBounds.getHeight(), getHeight())));
            paintViaBackingStore(context, clip);
            painted = true;
        }
    } else if (m_scrollUnderway && m_lastPaintPosition != getViewLocation()) {
        const Point2D location = getViewLocation();
        const Coordinate dx = location.x - m_lastPaintPosition.x;
        const Coordinate dy = location.y - m_lastPaintPosition.y;
        Point2D blitFrom(0, 0);
        Point2D blitTo(0, 0);
        Dimension blitSize;
        Rectangle blitPaint(0, 0, 0, 0);
        if (computeBlit(dx, dy, blitFrom, blitTo, blitSize, blitPaint)) {
            const Point2D shift = blitTo - blitFrom;
            const Rectangle clip = context->clipExtents();
            context->clip(Rectangle(0, 0, getWidth(), getHeight()));
            const auto backing = getBackingStoreGraphics(context, context->clipExtents());
            backing->copyAreaTo(backing, Rectangle(blitFrom, blitSize.width, blitSize.height), blitFrom + shift);
            context->clip(clip);
            // Limits drawing to the uncovered strip, and within it to the part the view covers;
            // the shifted pixels stay as they are.
            backing->clip(intersection(viewBounds, blitPaint));
            AContainer::draw(backing);
            context->drawSurface(m_backingStore, 1.0);
            painted = true;
        }
    }
    // Reached with an image but no usable shift: no scroll under way, an unchanged location, a
    // move computeBlit refused, or a new image with a full-size clip.
    if (!painted)
        paintViaBackingStore(context);
    // The image now shows this location, so the next shift is measured from here. Clearing the
    // flag makes a redraw without a new scroll repaint the contents.
    m_lastPaintPosition = getViewLocation();
    m_scrollUnderway = false;
}

}  // namespace vardun::tavik::components
