/*
 * Wraps a cairo radial gradient whose two circles live in the cairo pattern alone: bounds and
 * rebuilt gradients read them back from it.
 */
#include "vardun/tavik/cairo/CairoRadialPattern.h"

#include <cairo.h>

namespace vardun::tavik {

CairoRadialPattern::CairoRadialPattern(const Point2D& c0, double r0, const Point2D& c1, double r1)
    : CairoGradientBase(cairo_pattern_create_radial(c0.x, c0.y, r0, c1.x, c1.y, r1))
{
}

Rectangle CairoRadialPattern::getBounds()
{
    const Circles c = getRadialCircles();
    return Rectangle(0.0, 0.0, 2.0 * c.radius1, 2.0 * c.radius1);
}

IRadialPattern::Circles CairoRadialPattern::getRadialCircles()
{
    double x0 = 0.0, y0 = 0.0, r0 = 0.0, x1 = 0.0, y1 = 0.0, r1 = 0.0;
    cairo_pattern_get_radial_circles(getCairoPattern(), &x0, &y0, &r0, &x1, &y1, &r1);
    return Circles{Point2D(x0, y0), r0, Point2D(x1, y1), r1};
}

cairo_pattern_t* CairoRadialPattern::createEmptyGradient()
{
    // Only the circles carry over: the new pattern has no colour stops, the identity matrix and
    // cairo's default extend, and the caller owns its reference.
    const Circles c = getRadialCircles();
    return cairo_pattern_create_radial(c.centre0.x, c.centre0.y, c.radius0, c.centre1.x, c.centre1.y, c.radius1);
}

}  // namespace vardun::tavik
