/*
 * Lays an icon and a text side by side and paints them. The flow layout works on two local
 * rectangles through pointers and writes their positions; its width limit stays at the largest
 * value, so both share one row, and centring is added afterwards as a plain shift.
 */
#include "vardun/tavik/genFormatter/IconAndText.h"

#include "vardun/tavik/genFormatter/GenFlowLayout.h"
#include "vardun/tavik/genFormatter/RectangleAccess.h"

namespace vardun::tavik::genFormatter {

namespace {

Rectangle getIconRect(const IDrawContext::Ptr&, const ISurface::Ptr& icon, Coordinate ascent)
{
    // An empty icon still takes part in the layout, but without a size, so the text starts at the
    // left edge.
    return icon ? Rectangle(0, 0, ascent, ascent) : Rectangle(0, 0, 0, 0);
}

void moveBy(Rectangle& r, Coordinate dx, Coordinate dy)
{
    r.setOrigin(Point2D(r.getX() + dx, r.getY() + dy));
}

}  // namespace

void drawIconAndText(const IDrawContext::Ptr& context, const ISurface::Ptr& icon, const std::string& text,
                     const Rectangle& bounds, bool centerHorizontally, bool centerVertically)
{
    const Rectangle extents = context->textExtents(text);
    Rectangle textRect(0, 0, extents.getWidth(), extents.getHeight());
    const Coordinate ascent = context->getFontAscent();
    Rectangle iconRect = getIconRect(context, icon, ascent);

    GenericFormatter<Rectangle, RectangleAccess> formatter;
    formatter.x = bounds.getX();
    formatter.y = bounds.getY();
    formatter.addElement(&iconRect);
    formatter.addElement(&textRect);
    formatter.layout();
    Coordinate left = 0;
    Coordinate top = 0;
    Coordinate contentWidth = 0;
    Coordinate contentHeight = 0;
    formatter.getBounds(left, top, contentWidth, contentHeight);

    // With bounds 100 wide and content 60 wide, dx is 20; content wider than the bounds gives a
    // negative shift and sticks out equally on both sides.
    const Coordinate dx = centerHorizontally ? (bounds.getWidth() - contentWidth) * 0.5 : 0;
    const Coordinate dy = centerVertically ? (bounds.getHeight() - contentHeight) * 0.5 : 0;
    moveBy(iconRect, dx, dy);
    moveBy(textRect, dx, dy);

    drawIcon(context, icon, iconRect);
    context->moveTo(Point2D(textRect.getX(), textRect.getY() + textRect.getHeight()));
    context->textPath(text);
    context->fill();
}

void drawIcon(const IDrawContext::Ptr& context, const ISurface::Ptr& icon, const Rectangle& target)
{
    if (!icon)
        return;
    const Rectangle size = icon->getSize();
    // The negated tests also turn away NaN, and they keep the scale below from dividing by zero.
    if (!(size.getWidth() > 0) || !(size.getHeight() > 0))
        return;
    context->save();
    // A throwing draw must not leave the translation and scale on the caller's context.
    try {
        context->translate(target.getOrigin());
        context->scale(Point2D(target.getWidth() / size.getWidth(), target.getHeight() / size.getHeight()));
        context->drawSurface(icon, 1.0);
    } catch (...) {
        context->restore();
        throw;
    }
    context->restore();
}

}  // namespace vardun::tavik::genFormatter
