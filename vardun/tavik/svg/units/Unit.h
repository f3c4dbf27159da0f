#pragma once
// Lengths as an SVG document writes them (a number and a unit) and their resolution to user units
// against a draw context, at 90 user units per inch; percentages refer to the context's clip
// extents. Points, dimensions and rectangles of such lengths resolve to the toolkit's value types.

#include "vardun/tavik/drawing/IDrawContext.h"
#include "vardun/tavik/geometry/Dimension.h"

#include <cstdint>

namespace vardun::tavik::svg::units {

class Unit {
public:
    enum Type : std::int32_t {
        NONE = 0,
        PIXEL = 1,
        INCH = 2,
        CENTIMETRE = 3,
        MILLIMETRE = 4,
        POINT = 5,
        PICA = 6,
        EM = 7,
        EX = 8,
        PERCENT = 9,
    };

    Unit() = default;
    Unit(double value, Type type) : value(value), type(type) {}

    /// The length in user units. Without a context and without a reference (+infinity) the length
    /// cannot be resolved and the answer is +infinity. A percentage without a reference refers to
    /// the diagonal of the context's clip extents divided by the square root of 2.
    double solve(const IDrawContext::Ptr& context, double reference = tavik::NONE) const;
    /// The same without a context.
    double solve(double reference = tavik::NONE) const;

    bool operator==(const Unit& o) const { return value == o.value && type == o.type; }
    bool operator!=(const Unit& o) const { return !(*this == o); }

    double value = 0.0;
    Type type = NONE;
};

struct Point2D {
    Unit x;
    Unit y;
};

struct Dimension {
    Unit width;
    Unit height;
};

struct Rectangle {
    Point2D origin;
    Dimension size;
};

/// x against the clip width, y against the clip height (the clip extents are asked once). The
/// context must not be empty.
tavik::Point2D solvePoint(const Point2D& point, const IDrawContext::Ptr& context);
tavik::Dimension solveDimension(const Dimension& dimension, const IDrawContext::Ptr& context);
tavik::Rectangle solveRectangle(const Rectangle& rectangle, const IDrawContext::Ptr& context);

}  // namespace vardun::tavik::svg::units
