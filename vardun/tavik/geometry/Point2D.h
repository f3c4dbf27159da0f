#pragma once
// A point (or a pair of factors or a distance) in user space. The default point is the not-set
// point, both coordinates +infinity.

#include "vardun/tavik/geometry/Coordinate.h"

#include <iosfwd>

namespace vardun::tavik {

struct Point2D {
    Coordinate x = NONE;
    Coordinate y = NONE;

    constexpr Point2D() = default;
    constexpr Point2D(Coordinate px, Coordinate py) : x(px), y(py) {}

    constexpr bool isSet() const { return x != NONE && y != NONE; }

    constexpr Point2D operator+(const Point2D& o) const { return {x + o.x, y + o.y}; }
    constexpr Point2D operator-(const Point2D& o) const { return {x - o.x, y - o.y}; }
    constexpr Point2D operator*(double f) const { return {x * f, y * f}; }
    constexpr bool operator==(const Point2D& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Point2D& o) const { return !(*this == o); }
};

/// The point that stands for no point: both coordinates not set.
inline constexpr Point2D nullPoint2D{};

/// The component-wise minimum of two points.
constexpr Point2D minimize(const Point2D& a, const Point2D& b)
{
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
}
/// The component-wise maximum of two points.
constexpr Point2D maximize(const Point2D& a, const Point2D& b)
{
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
}

/// Writes "Point2D(x, y)" in the coordinates' text form.
std::ostream& operator<<(std::ostream& out, const Point2D& p);

}  // namespace vardun::tavik
