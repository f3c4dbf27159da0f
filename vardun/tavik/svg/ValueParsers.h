#pragma once
// Readers of SVG attribute texts. They are lenient: bad text never raises; the target keeps its
// value or gets the stated fallback. Numbers are read in the "C" locale.

#include "vardun/tavik/Dash.h"

#include <string>

namespace vardun::tavik::svg {

/// The whole text as a number ("C" locale), or the fallback when it is not one.
double textToNumber(const std::string& text, double fallback);
/// A number ("0.5") or a percentage ("50%", divided by 100) into the target; no sign, no clamping
/// ("150%" gives 1.5); any other text, and an empty one, leaves the target unchanged.
void parseOpacity(const std::string& text, double& target);
/// The number of a length ("5px" gives 5), its unit ignored; 0 when no number can be read; an
/// empty text leaves the target unchanged.
void parseLengthNumber(const std::string& text, double& target);
/// A new dash of the lengths in the text ("5, 3" and "5px 3px" give (5, 3)) with offset 0; empty for
/// an empty text.
Dash::Ptr parseDashArray(const std::string& text);

}  // namespace vardun::tavik::svg
