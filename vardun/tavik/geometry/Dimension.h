#pragma once
// A width and a height. The default dimension is (0, 0); the NONE dimension (both +infinity) means
// that no size is given.

#include <iosfwd>

#include "vardun/tavik/geometry/Coordinate.h"

namespace vardun::tavik {

struct Dimension {
    Coordinate width = 0;
    Coordinate height = 0;

    constexpr Dimension() = default;
    constexpr Dimension(Coordinate w, Coordinate h) : width(w), height(h) {}

    static constexpr Dimension none() { return Dimension(NONE, NONE); }
    /// True for the NONE dimension only.
    constexpr bool isNone() const { return width == NONE && height == NONE; }

    constexpr bool operator==(const Dimension& o) const { return width == o.width && height == o.height; }
    /// Either extent differs; a NaN extent always differs.
    constexpr bool operator!=(const Dimension& o) const { return width != o.width || height != o.height; }
};

/// Writes "Dimension(width, height)".
std::ostream& operator<<(std::ostream& out, const Dimension& d);

}  // namespace vardun::tavik
