#include "vardun/tavik/svg/graphicElements/shapes/Arc.h"

#include "vardun/tavik/svg/graphicElements/OutlineKey.h"
#include "vardun/tavik/svg/graphicElements/shapes/Ellipse.h"

#include <cmath>

namespace vardun::tavik::svg::graphicElements {

Arc::Ptr Arc::create()
{
    Ptr arc(new Arc());
    arc->setSelf(arc);
    return arc;
}

bool Arc::appendOutlineKey(const IDrawContext::Ptr&, std::string& key) const
{
    using outlineKey::append;
    return append(key, cx) && append(key, cy) && append(key, rx) && append(key, ry);
}

void Arc::shape(const IDrawContext::Ptr& context)
{
    double radiusX = 0.0;
    double radiusY = 0.0;
    if (ry.type == units::Unit::NONE) {
        radiusX = radiusY = rx.solve(context);
    } else {
        const tavik::Point2D radii = units::solvePoint({rx, ry}, context);
        radiusX = radii.x;
        radiusY = radii.y;
    }
    // cairo cuts a circle into a number of segments that grows with its radius: beyond any surface
    // (hostile documents) the outline is left out rather than cut into millions of pieces.
    constexpr double kMaxRadius = 1e7;
    if (std::abs(radiusX) > kMaxRadius || std::abs(radiusY) > kMaxRadius)
        return;
    addEllipsePath(*context, units::solvePoint({cx, cy}, context), radiusX, radiusY);
}

GraphicElement::Ptr Arc::clone()
{
    Ptr copy = create();
    copy->GraphicElement::operator=(*this);
    copy->cx = cx;
    copy->cy = cy;
    copy->rx = rx;
    copy->ry = ry;
    return copy;
}

}  // namespace vardun::tavik::svg::graphicElements
