#pragma once
// The formatter's access to a Rectangle: reads origin and size, writes only the origin.

#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik::genFormatter {

struct RectangleAccess {
    static Coordinate getX(const Rectangle& r) { return r.getX(); }
    static Coordinate getY(const Rectangle& r) { return r.getY(); }
    static Coordinate getWidth(const Rectangle& r) { return r.getWidth(); }
    static Coordinate getHeight(const Rectangle& r) { return r.getHeight(); }
    static void setX(Rectangle& r, Coordinate x) { r.setOrigin(Point2D(x, r.getY())); }
    static void setY(Rectangle& r, Coordinate y) { r.setOrigin(Point2D(r.getX(), y)); }
};

}  // namespace vardun::tavik::genFormatter
