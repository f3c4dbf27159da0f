#pragma once
// The bounding box of two rectangles, as the window layer merges dirty and exposed areas, the part
// they share, and a rectangle out to the whole device pixels it touches.

#include <algorithm>
#include <cmath>

#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik::detail {

inline Rectangle unite(const Rectangle& a, const Rectangle& b)
{
    const Coordinate x0 = std::min(a.getX(), b.getX());
    const Coordinate y0 = std::min(a.getY(), b.getY());
    const Coordinate x1 = std::max(a.getFarCorner().x, b.getFarCorner().x);
    const Coordinate y1 = std::max(a.getFarCorner().y, b.getFarCorner().y);
    return Rectangle(x0, y0, x1 - x0, y1 - y0);
}

/// The area `a` and `b` share; (0, 0, 0, 0) when they do not overlap.
inline Rectangle overlap(const Rectangle& a, const Rectangle& b)
{
    const Coordinate x0 = std::max(a.getX(), b.getX());
    const Coordinate y0 = std::max(a.getY(), b.getY());
    const Coordinate x1 = std::min(a.getFarCorner().x, b.getFarCorner().x);
    const Coordinate y1 = std::min(a.getFarCorner().y, b.getFarCorner().y);
    if (!(x1 > x0) || !(y1 > y0))
        return Rectangle(0, 0, 0, 0);
    return Rectangle(x0, y0, x1 - x0, y1 - y0);
}

/// Where `r` lies on a device that shows its coordinates shifted by `shift`, out to the whole
/// pixels it touches (device coordinates).
inline Rectangle wholePixelsOnSurface(const Rectangle& r, const Point2D& shift)
{
    const Coordinate x0 = std::floor(r.getX() + shift.x);
    const Coordinate y0 = std::floor(r.getY() + shift.y);
    const Coordinate x1 = std::ceil(r.getFarCorner().x + shift.x);
    const Coordinate y1 = std::ceil(r.getFarCorner().y + shift.y);
    return Rectangle(x0, y0, x1 - x0, y1 - y0);
}

/// `r` out to the whole device pixels it touches, in its own coordinates (see wholePixelsOnSurface).
inline Rectangle toWholePixels(const Rectangle& r, const Point2D& shift)
{
    const Rectangle pixels = wholePixelsOnSurface(r, shift);
    return Rectangle(pixels.getX() - shift.x, pixels.getY() - shift.y, pixels.getWidth(), pixels.getHeight());
}

}  // namespace vardun::tavik::detail
