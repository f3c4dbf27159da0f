#pragma once
// The toolkit's rectangle: an origin and a size, far corner = origin + size. The default rectangle is
// the not-set one (all four numbers +infinity); code that wants an empty box at the origin builds
// Rectangle(0, 0, 0, 0) explicitly.

#include "vardun/tavik/Point2D.h"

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
    const double x0 = std::min(a.x, b.x);
    const double y0 = std::min(a.y, b.y);
    return Rectangle(x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0);
}

/// Writes "Rectangle(Point2D(x, y), Point2D(x1, y1))": origin and far corner.
std::ostream& operator<<(std::ostream& out, const Rectangle& r);

}  // namespace vardun::tavik
