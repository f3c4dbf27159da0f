/*
 * A linear gradient whose two end points are held by the cairo pattern alone. Bounds and rebuilds
 * both ask getLinearPoints, which gives the points in pattern space, unaffected by the pattern's
 * matrix.
 */
#include "vardun/tavik/cairo/CairoLinearPattern.h"

#include <cairo.h>

namespace vardun::tavik {

CairoLinearPattern::CairoLinearPattern(const Point2D& start, const Point2D& end)
    : CairoGradientBase(cairo_pattern_create_linear(start.x, start.y, end.x, end.y))
{
}

Rectangle CairoLinearPattern::getBounds()
{
    const auto [start, end] = getLinearPoints();
    // From (10, 20) to (4, 50) the size is -6 by 30.
    return Rectangle(start, end.x - start.x, end.y - start.y);
}

std::pair<Point2D, Point2D> CairoLinearPattern::getLinearPoints()
{
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    cairo_pattern_get_linear_points(getCairoPattern(), &x0, &y0, &x1, &y1);
    return {Point2D(x0, y0), Point2D(x1, y1)};
}

cairo_pattern_t* CairoLinearPattern::createEmptyGradient()
{
    const auto [start, end] = getLinearPoints();
    return cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
}

}  // namespace vardun::tavik
