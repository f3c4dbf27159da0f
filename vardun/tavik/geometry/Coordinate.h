#pragma once
// The number of the drawing types: a user-space coordinate. +infinity marks a coordinate that is
// not set; code compares with it exactly, so the build never uses -ffast-math.
//
// A coordinate is a type of its own around one double, not the double itself: values are kept by
// their exact type (the UI store, a component's client properties, property change events), and a
// value stored as a coordinate must not be read back as a plain double, nor a double as a
// coordinate. It converts to and from double implicitly, so arithmetic, comparisons and calls into
// cairo read as they would with doubles.

#include <limits>
#include <string>

namespace vardun::tavik {

class Coordinate {
public:
    constexpr Coordinate() = default;
    constexpr Coordinate(double value) : m_value(value) {}
    constexpr operator double() const { return m_value; }

    constexpr Coordinate& operator+=(double d) { m_value += d; return *this; }
    constexpr Coordinate& operator-=(double d) { m_value -= d; return *this; }
    constexpr Coordinate& operator*=(double d) { m_value *= d; return *this; }
    constexpr Coordinate& operator/=(double d) { m_value /= d; return *this; }

    /// The double itself, for an interface that writes through a pointer (cairo's in-out points).
    constexpr double& value() { return m_value; }

private:
    double m_value = 0;
};

/// The not-set coordinate.
inline constexpr Coordinate NONE = std::numeric_limits<double>::infinity();

/// A coordinate in the default stream notation: six significant digits, no trailing zeros
/// ("0.5", "100", "0.666667"), always in the "C" locale.
std::string toString(Coordinate value);

}  // namespace vardun::tavik

// A coordinate has the limits of its double (code asks for the largest coordinate, say).
template <>
struct std::numeric_limits<vardun::tavik::Coordinate> : std::numeric_limits<double> {};
