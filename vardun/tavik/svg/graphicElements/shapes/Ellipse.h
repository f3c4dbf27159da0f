#pragma once
// The outline of the circle and ellipse elements: a full circle of the x radius, squashed to the
// y radius around the centre. Built under a scaled transformation that is restored afterwards, so a
// stroke of the outline keeps an unscaled line width.

#include "vardun/tavik/drawing/IDrawContext.h"

namespace vardun::tavik::svg::graphicElements {

/// Adds the ellipse as a closed sub-path (saving and restoring the context's state around it).
/// A radius that is zero, negative or not finite adds nothing: the transformation would not be
/// invertible and SVG draws nothing for it.
void addEllipsePath(IDrawContext& context, const Point2D& centre, double rx, double ry);

}  // namespace vardun::tavik::svg::graphicElements
