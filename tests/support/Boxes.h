#pragma once
// Two questions tests ask of rectangles: does one lie whole inside another, and do two lie apart
// (touching counts as apart).

#include "vardun/tavik/geometry/Rectangle.h"

namespace corvane::test {

inline bool inside(const vardun::tavik::Rectangle& inner, const vardun::tavik::Rectangle& outer)
{
    return inner.getX() >= outer.getX() && inner.getY() >= outer.getY() &&
           inner.getFarCorner().x <= outer.getFarCorner().x && inner.getFarCorner().y <= outer.getFarCorner().y;
}

inline bool apart(const vardun::tavik::Rectangle& a, const vardun::tavik::Rectangle& b)
{
    return a.getFarCorner().x <= b.getX() || b.getFarCorner().x <= a.getX() || a.getFarCorner().y <= b.getY() ||
           b.getFarCorner().y <= a.getY();
}

}  // namespace corvane::test
