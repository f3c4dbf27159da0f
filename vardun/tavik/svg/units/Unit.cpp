/*
 * Turns lengths with units into plain user units. Both solve overloads meet in one helper, which
 * either multiplies by a fixed factor per unit or takes a percentage of a reference length. The
 * point, dimension and rectangle functions pass it the clip width for horizontal and the clip
 * height for vertical lengths.
 */
#include "vardun/tavik/svg/units/Unit.h"

#include <cmath>

namespace vardun::tavik::svg::units {

namespace {

// The factors follow from 90 units per inch: a point is 90 / 72 = 1.25, a pica is 12 points = 15.
// NONE, EM and EX fall to 0, so such a length solves to 0.
double factorOf(Unit::Type type)
{
    switch (type) {
    case Unit::PIXEL: return 1.0;
    case Unit::INCH: return 90.0;
    case Unit::CENTIMETRE: return 35.43307;
    case Unit::MILLIMETRE: return 3.543307;
    case Unit::POINT: return 1.25;
    case Unit::PICA: return 15.0;
    default: return 0.0;
    }
}

double solveWith(const Unit& unit, IDrawContext* context, double reference)
{
    // Tested before the unit is looked at, so even a pixel length gives NONE here.
    if (context == nullptr && reference == tavik::NONE)
        return tavik::NONE;
    if (unit.type != Unit::PERCENT)
        return unit.value * factorOf(unit.type);
    // A 300 by 400 clip has a diagonal of 500 and so a reference of about 353.55; 10 percent of it
    // solves to about 35.36.
    if (reference == tavik::NONE && context != nullptr) {
        const tavik::Rectangle clip = context->clipExtents();
        const double w = clip.getWidth();
        const double h = clip.getHeight();
        reference = std::sqrt(w * w + h * h) / 1.4142135623730951;
    }
    return reference * unit.value / 100.0;
}

}  // namespace

double Unit::solve(const IDrawContext::Ptr& context, double reference) const
{
    return solveWith(*this, context.get(), reference);
}

double Unit::solve(double reference) const { return solveWith(*this, nullptr, reference); }

tavik::Point2D solvePoint(const Point2D& point, const IDrawContext::Ptr& context)
{
    const tavik::Rectangle clip = context->clipExtents();
    return {point.x.solve(context, clip.getWidth()), point.y.solve(context, clip.getHeight())};
}

tavik::Dimension solveDimension(const Dimension& dimension, const IDrawContext::Ptr& context)
{
    const tavik::Rectangle clip = context->clipExtents();
    return {dimension.width.solve(context, clip.getWidth()), dimension.height.solve(context, clip.getHeight())};
}

tavik::Rectangle solveRectangle(const Rectangle& rectangle, const IDrawContext::Ptr& context)
{
    const tavik::Point2D origin = solvePoint(rectangle.origin, context);
    const tavik::Dimension size = solveDimension(rectangle.size, context);
    return {origin, size.width, size.height};
}

}  // namespace vardun::tavik::svg::units
