#pragma once
// The four insets of a component. Components hand them around as a Rectangle whose origin is
// (left, top) and whose far corner is (right, bottom); this view reads and builds that form.

#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik {

struct Insets {
    Coordinate left = 0;
    Coordinate top = 0;
    Coordinate right = 0;
    Coordinate bottom = 0;

    static Insets of(const Rectangle& r) { return {r.getX(), r.getY(), r.getFarCorner().x, r.getFarCorner().y}; }
    Rectangle toRectangle() const { return Rectangle(left, top, right - left, bottom - top); }
};

}  // namespace vardun::tavik
