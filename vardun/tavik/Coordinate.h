#pragma once
// The number of the drawing types: a user-space coordinate. +infinity marks a coordinate that is
// not set; code compares with it exactly, so the build never uses -ffast-math.

#include <limits>
#include <string>

namespace vardun::tavik {

using Coordinate = double;

/// The not-set coordinate.
inline constexpr Coordinate NONE = std::numeric_limits<double>::infinity();

/// A coordinate in the default stream notation: six significant digits, no trailing zeros
/// ("0.5", "100", "0.666667"), always in the "C" locale.
std::string toString(Coordinate value);

}  // namespace vardun::tavik
