#pragma once
// A width and a height in user units. The default dimension is the not-set one (both +infinity).

#include "vardun/tavik/Coordinate.h"

namespace vardun::tavik {

struct Dimension {
    Coordinate width = NONE;
    Coordinate height = NONE;

    constexpr Dimension() = default;
    constexpr Dimension(Coordinate w, Coordinate h) : width(w), height(h) {}

    constexpr bool operator==(const Dimension& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Dimension& o) const { return !(*this == o); }
};

}  // namespace vardun::tavik
