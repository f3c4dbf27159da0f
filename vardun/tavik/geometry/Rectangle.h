#pragma once
// The toolkit's rectangle: an origin and a size, far corner = origin + size. The default rectangle is
// the not-set one (all four numbers +infinity); code that wants an empty box at the origin builds
// Rectangle(0, 0, 0, 0) explicitly. Four numbers are origin and size (x, y, width, height), as every
// caller and the archive record have them; a box given by its corners is built from two points.

#include "vardun/tavik/geometry/Point2D.h"

#include <algorithm>
#include <iosfwd>

namespace vardun::tavik {

class Rectangle {
public:
    constexpr Rectangle() = default;
    constexpr Rectangle(Coordinate x, Coordinate y, Coordinate width, Coordinate height)
        : m_origin(x, y), m_width(width), m_height(height) {}
    constexpr Rectangle(const Point2D& origin, Coordinate width, Coordinate height)
        : m_origin(origin), m_width(width), m_height(height) {}
    /// The box from `a` to `b`. With `normalize` the origin is the component-wise minimum of the two
    /// points and the far corner their maximum; without it the origin is `a` and the far corner `b`
    /// (set with setX1, so the size may be negative).
    constexpr Rectangle(const Point2D& a, const Point2D& b, bool normalize)
        : m_origin(normalize ? minimize(a, b) : a)
    {
        setX1(normalize ? maximize(a, b) : b);
    }

    constexpr Coordinate getX() const { return m_origin.x; }
    constexpr Coordinate getY() const { return m_origin.y; }
    constexpr Coordinate getWidth() const { return m_width; }
    constexpr Coordinate getHeight() const { return m_height; }
    constexpr const Point2D& getOrigin() const { return m_origin; }
    /// The far corner, origin + size.
    constexpr Point2D getFarCorner() const { return {m_origin.x + m_width, m_origin.y + m_height}; }

    /// The far corner (origin plus size).
    constexpr Point2D getX1() const { return getFarCorner(); }
    /// Keeps the origin; the size becomes the point minus the origin (it may become negative).
    constexpr void setX1(const Point2D& corner)
    {
        m_width = corner.x - m_origin.x;
        m_height = corner.y - m_origin.y;
    }

    constexpr void setOrigin(const Point2D& origin) { m_origin = origin; }
    constexpr void setSize(Coordinate width, Coordinate height) { m_width = width; m_height = height; }

    /// True when the point lies strictly inside: x0.x < p.x < x1.x and x0.y < p.y < x1.y, so a point
    /// on the border is outside.
    constexpr bool contains(const Point2D& p) const
    {
        const Point2D far = getFarCorner();
        return m_origin.x < p.x && p.x < far.x && m_origin.y < p.y && p.y < far.y;
    }

    /// True when none of the four numbers is the not-set value.
    constexpr bool isSet() const { return m_origin.isSet() && m_width != NONE && m_height != NONE; }

    constexpr bool operator==(const Rectangle& o) const
    {
        return m_origin == o.m_origin && getFarCorner() == o.getFarCorner();
    }
    constexpr bool operator!=(const Rectangle& o) const { return !(*this == o); }

private:
    Point2D m_origin;
    Coordinate m_width = NONE;
    Coordinate m_height = NONE;
};

/// The box between two points given in any order: origin the component-wise minimum, far corner the
/// component-wise maximum.
constexpr Rectangle spanning(const Point2D& a, const Point2D& b)
{
    return Rectangle(a, b, true);
}

/// Writes "Rectangle(Point2D(x, y), Point2D(x1, y1))": origin and far corner.
std::ostream& operator<<(std::ostream& out, const Rectangle& r);

}  // namespace vardun::tavik
