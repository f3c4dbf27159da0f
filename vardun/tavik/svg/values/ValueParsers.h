#pragma once
// Readers of SVG attribute texts: lengths, numbers, colours, opacities, url references, dash arrays,
// view boxes, transform lists, path data and the keywords of the style declarations. They are
// lenient: bad text never raises; the target keeps its value, gets the stated fallback, or the part
// is skipped. Numbers are read as standard stream extraction reads them, in the "C" locale.
// Window thread only: the colour and opacity expressions and the path-letter table are made on
// first use without a lock.

#include "vardun/math/Matrix.h"
#include "vardun/tavik/drawing/ColorRGBA.h"
#include "vardun/tavik/drawing/Dash.h"
#include "vardun/tavik/drawing/Font.h"
#include "vardun/tavik/drawing/IDrawContext.h"
#include "vardun/tavik/geometry/Rectangle.h"
#include "vardun/tavik/svg/values/PathInstructions.h"
#include "vardun/tavik/svg/units/Unit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vardun::tavik::svg {

/// The number that stream extraction reads from the start of the text (leading white space skipped,
/// reading stops at the first character that cannot continue the number); the fallback when none
/// can be read ("1e" gives the fallback).
double textToNumber(const std::string& text, double fallback);
/// Every number of the text in order; a character that starts no number is stepped over, so
/// "10,20" gives 10 and 20, "10-20" gives 10 and -20 and "1.5.5" gives 1.5 and 0.5.
std::vector<double> readNumbers(const std::string& text);

/// A length: value and unit ("px", "in", "cm", "mm", "pt", "pc", "%"; no or another suffix is
/// pixels). A length in "em" or "ex" reads as (0, pixels). An empty text leaves the unit unchanged.
void parseUnit(const std::string& text, units::Unit& unit);
/// The number of a length ("5px" gives 5), its unit ignored; 0 when no number can be read; an
/// empty text leaves the target unchanged.
void parseLengthNumber(const std::string& text, double& target);
/// Appends every number token of the text ("10,20 30,40"; "10-20" is one token and gives 10).
void parseNumberList(const std::string& text, std::vector<double>& numbers);
/// A colour keyword ("none" gives NONE_COLOR), "#rrggbb" or "#rgb"; anything else gives the not-set
/// colour. An empty text leaves the colour unchanged.
void parseColor(const std::string& text, ColorRGBA& color);
/// A number ("0.5") or a percentage ("50%", divided by 100) into the target; no sign, no clamping
/// ("150%" gives 1.5); any other text, and an empty one, leaves the target unchanged.
void parseOpacity(const std::string& text, double& target);
/// The reference inside url(...) as written ("url(#grad1)" gives "#grad1"); empty when there is none.
std::string parseUrl(const std::string& text);
/// A new dash of the lengths in the text ("5, 3" and "5px 3px" give (5, 3)) with offset 0; empty for
/// an empty text.
Dash::Ptr parseDashArray(const std::string& text);
/// Four numbers separated by white space: the corner (first, second) and the far corner (third,
/// fourth). The rectangle is set only when all are 0 or more and the far corner is not before the
/// first one; otherwise it keeps its value.
void parseViewBox(const std::string& text, Rectangle& box);
/// Multiplies the operations of a transform list onto the matrix from the right, in document order.
/// With inverse set, rotations, skews and scales are inverted one by one (pattern matrices).
void parseTransform(const std::string& text, math::Matrix& matrix, bool inverse);
/// Writes one operation ("translate", "rotate", "scale", "skewx", "skewy", "matrix") into an
/// identity matrix; a wrong name or count of numbers writes nothing.
void applyTransformOperation(const std::string& name, const std::string& numbers, math::Matrix& operation,
                             bool inverse);
/// Appends one (numbers, code) pair per letter run of the path text; a run that is not one of the
/// twenty path letters gets the code NONE.
void parsePathData(const std::string& text, PathInstructions& instructions);
/// The code of a letter run; NONE for anything but one of the twenty path letters.
graphicElements::pathInstruction::InstructionOp getInstructionOp(const std::string& letters);

/// The keywords of the style declarations; the value is trimmed and lower-cased; -1 (not set) for
/// any other.
Font::Slant readFontStyleKeyword(const std::string& text);
Font::Weight readFontWeightKeyword(const std::string& text);
IDrawContext::LineCapStyle readLineCapKeyword(const std::string& text);
IDrawContext::LineJoin readLineJoinKeyword(const std::string& text);

/// The text without white space at both ends, and its lower-case form.
std::string trimmed(const std::string& text);
std::string lowerTrimmed(const std::string& text);

}  // namespace vardun::tavik::svg
