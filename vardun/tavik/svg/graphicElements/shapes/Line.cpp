/*
 * Builds a two-point outline, resolving both lengths against the context on every call.
 */
#include "vardun/tavik/svg/graphicElements/shapes/Line.h"

#include "vardun/tavik/svg/graphicElements/OutlineKey.h"

namespace vardun::tavik::svg::graphicElements {

Line::Ptr Line::create()
{
    Ptr line(new Line());
    line->setSelf(line);
    return line;
}

bool Line::appendOutlineKey(const IDrawContext::Ptr&, std::string& key) const
{
    // If appending p1 returns false, p2 is not appended and the caller gets the false.
    return outlineKey::append(key, p1) && outlineKey::append(key, p2);
}

void Line::shape(const IDrawContext::Ptr& context)
{
    // The move starts a new sub-path, so nothing joins the line to an earlier outline.
    context->moveTo(units::solvePoint(p1, context));
    context->lineTo(units::solvePoint(p2, context));
}

Line& Line::operator=(const Line& other)
{
    GraphicElement::operator=(other);
    p1 = other.p1;
    p2 = other.p2;
    return *this;
}

GraphicElement::Ptr Line::clone()
{
    Ptr copy = create();
    *copy = *this;
    return copy;
}

}  // namespace vardun::tavik::svg::graphicElements
