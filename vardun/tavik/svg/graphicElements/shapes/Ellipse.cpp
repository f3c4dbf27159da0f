#include "vardun/tavik/svg/graphicElements/shapes/Ellipse.h"

#include <cmath>

namespace vardun::tavik::svg::graphicElements {

void addEllipsePath(IDrawContext& context, const Point2D& centre, double rx, double ry)
{
    if (!(rx > 0.0) || !(ry > 0.0) || !std::isfinite(rx) || !std::isfinite(ry))
        return;
    context.save();
    context.translate(centre);
    context.scale(Point2D(1.0, ry / rx));
    // A new sub-path: the circle must not be joined to a current point by a straight segment.
    context.newSubPath();
    context.arc(Point2D(0.0, 0.0), rx, 0.0, 6.283185307179586);
    context.closePath();
    context.restore();
}

}  // namespace vardun::tavik::svg::graphicElements
