#pragma once
// Paint strings: the compact gradient form of the look-and-feel defaults, such as
// "lin(0,1,[97d8ffff:0, ffffffff:0.5, 97d8ffff:1])". Grammar (white space between tokens only):
//   paint   = kind "(" 2..6 x (number ",") "[" stop-list* "]" ")"
//   kind    = "lin" | "rad"
//   stop    = hex-colour ":" number        (colour 0xRRGGBBAA, below 2^32)
//   stop-list = stop ("," stop)*           (so stops may also be separated by white space alone)
// lin takes 2 numbers (end point, start at the origin) or 4 (start and end point); rad takes 3
// (end circle, start circle at the origin with radius 0) or 6 (start and end circle).
// The coordinates are relative: fitPatternToBounds stretches a gradient's own extent over a box.
// Window thread only.

#include "vardun/tavik/drawing/IDrawContext.h"
#include "vardun/tavik/drawing/IPattern.h"
#include "vardun/tavik/geometry/Rectangle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vardun::tavik {

/// The kind words of the grammar: "lin" 1, "rad" 2, anything else 0.
struct GradientKindSymbols {
    int find(const std::string& word) const;
};

/// Reads the whole text; fills the stop colours, stop offsets and numbers in order of appearance
/// and returns 1 (lin), 2 (rad) or 0 when the text does not match as a whole.
int parsePaintString(const std::string& text, std::vector<std::uint32_t>& colors, std::vector<double>& offsets,
                     std::vector<double>& numbers);

/// The gradient of a paint string from the drawing factory, stops in order as written; empty when
/// the text does not match or its count of numbers does not fit its kind.
IPattern::Ptr createPatternFromString(const std::string& text);

/// What the pattern's own geometry covers: the box of a linear gradient's two points; for a radial
/// gradient the union of one box per circle (origin (cx - r/2, cy - r/2), size (cx + r, cy + r));
/// the size of a surface paint's surface; (0, 0, 0, 0) for anything else.
Rectangle getPatternExtent(const IPattern::Ptr& pattern);

/// Sets the pattern matrix so that the pattern's extent meets the bounds on each axis; an extent of
/// zero width or height counts as 1 on that axis. The context is not used. Bounds must have a
/// non-zero size (else the scale is infinite).
void fitPatternToBounds(const IDrawContext::Ptr& context, const IPattern::Ptr& pattern, const Rectangle& bounds);

}  // namespace vardun::tavik
