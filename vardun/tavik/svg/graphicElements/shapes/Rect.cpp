/*
 * Builds the outline of a rectangle, plain or with rounded corners. shape replays the cached path
 * if there is one, otherwise adds a plain rectangle or has a temporary Path draw the rounded
 * outline and caches the result. The setters drop the cache, so the next shape call builds from
 * the new values.
 */
#include "vardun/tavik/svg/graphicElements/shapes/Rect.h"

#include "vardun/tavik/svg/graphicElements/OutlineKey.h"
#include "vardun/tavik/svg/graphicElements/shapes/Path.h"

namespace vardun::tavik::svg::graphicElements {

Rect::Ptr Rect::create()
{
    Ptr r(new Rect());
    r->setSelf(r);
    return r;
}

void Rect::setRect(const units::Rectangle& r)
{
    m_rect = r;
    cachedPath.reset();
}

void Rect::setX(const units::Unit& x)
{
    m_rect.origin.x = x;
    cachedPath.reset();
}

void Rect::setY(const units::Unit& y)
{
    m_rect.origin.y = y;
    cachedPath.reset();
}

void Rect::setWidth(const units::Unit& width)
{
    m_rect.size.width = width;
    cachedPath.reset();
}

void Rect::setHeight(const units::Unit& height)
{
    m_rect.size.height = height;
    cachedPath.reset();
}

void Rect::setRx(double radius)
{
    m_rx = radius;
    cachedPath.reset();
}

void Rect::setRy(double radius)
{
    m_ry = radius;
    cachedPath.reset();
}

bool Rect::appendOutlineKey(const IDrawContext::Ptr&, std::string& key) const
{
    using outlineKey::append;
    append(key, m_rx);
    append(key, m_ry);
    // Only the lengths decide the result; the radii are plain numbers and go in first.
    return append(key, m_rect.origin) && append(key, m_rect.size.width) && append(key, m_rect.size.height);
}

void Rect::shape(const IDrawContext::Ptr& context)
{
    if (cachedPath) {
        appendCachedPath(context);
        return;
    }
    // One zero radius is enough for square corners, and this plain form is not cached.
    if (m_rx == 0.0 || m_ry == 0.0) {
        context->rect(units::solveRectangle(m_rect, context));
        return;
    }
    buildRoundedPath(context);
}

PathInstructions Rect::roundedPathInstructions(double x, double y, double w, double h, double rx, double ry)
{
    using namespace pathInstruction;
    // For (0, 0, 100, 50) with radii 10 and 5 the outline runs from (10, 0) to (90, 0), (100, 5),
    // (100, 45), (90, 50), (10, 50), (0, 45), (0, 5) and back to (10, 0).
    return {
        {{x + rx, y}, MOVE_TO_ABS},
        {{x + w - rx}, LINE_TO_HORIZONTAL_ABS},
        {{rx, ry, 0, 0, 1, x + w, y + ry}, ARC_ABS},
        {{y + h - ry}, LINE_TO_VERTICAL_ABS},
        {{rx, ry, 0, 0, 1, x + w - rx, y + h}, ARC_ABS},
        {{x + rx}, LINE_TO_HORIZONTAL_ABS},
        {{rx, ry, 0, 0, 1, x, y + h - ry}, ARC_ABS},
        {{y + ry}, LINE_TO_VERTICAL_ABS},
        {{rx, ry, 0, 0, 1, x + rx, y}, ARC_ABS},
    };
}

void Rect::buildRoundedPath(const IDrawContext::Ptr& context)
{
    const Rectangle r = units::solveRectangle(m_rect, context);
    const Path::Ptr path = Path::create();
    path->setPathInstructions(roundedPathInstructions(r.getX(), r.getY(), r.getWidth(), r.getHeight(), m_rx, m_ry));
    path->shape(context);
    // Must follow the shape call, as the copy is taken from the context's current path.
    cacheCurrentPath(context);
}

Rect& Rect::operator=(const Rect& other)
{
    GraphicElement::operator=(other);
    // Both elements share the path; a setter resets only its own element's pointer, so the other
    // keeps its outline.
    cachedPath = other.cachedPath;
    m_rect = other.m_rect;
    m_rx = other.m_rx;
    m_ry = other.m_ry;
    return *this;
}

GraphicElement::Ptr Rect::clone()
{
    Ptr copy = create();
    *copy = *this;
    return copy;
}

}  // namespace vardun::tavik::svg::graphicElements
