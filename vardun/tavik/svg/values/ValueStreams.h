#pragma once
// Stream extraction of attribute values: the attribute setters put the attribute text into a string
// stream and extract the typed value. Every extractor first joins the rest of the stream's words with
// single spaces (readWords), then reads the value leniently with the parsers of ValueParsers.h.

#include "vardun/math/Matrix.h"
#include "vardun/tavik/drawing/ColorRGBA.h"
#include "vardun/tavik/drawing/Font.h"
#include "vardun/tavik/drawing/IDrawContext.h"
#include "vardun/tavik/svg/values/PathInstructions.h"
#include "vardun/tavik/svg/units/Unit.h"
#include "vardun/tavik/svg/values/SvgPatternMatrix.h"

#include <istream>
#include <string>
#include <vector>

namespace vardun::tavik::svg {

/// The rest of the stream, word by word, joined with one space; a run of white space at the end
/// leaves one trailing space; a blank stream gives an empty text.
std::string readWords(std::istream& in);

std::istream& operator>>(std::istream& in, units::Unit& unit);
std::istream& operator>>(std::istream& in, ColorRGBA& color);
/// Set to the identity, then the transform list.
std::istream& operator>>(std::istream& in, math::Matrix& matrix);
/// Set to the identity, then the transform list read inverted.
std::istream& operator>>(std::istream& in, SvgPatternMatrix& matrix);
std::istream& operator>>(std::istream& in, PathInstructions& instructions);
std::istream& operator>>(std::istream& in, std::vector<double>& numbers);
/// "bold" gives bold, every other text normal.
std::istream& operator>>(std::istream& in, Font::Weight& weight);
/// "italic" gives italic; any other text leaves the slant unchanged.
std::istream& operator>>(std::istream& in, Font::Slant& slant);
/// "butt", "round", "square"; any other text leaves the cap unchanged.
std::istream& operator>>(std::istream& in, IDrawContext::LineCapStyle& cap);
/// "miter", "round", "bevel"; any other text leaves the join unchanged.
std::istream& operator>>(std::istream& in, IDrawContext::LineJoin& join);

}  // namespace vardun::tavik::svg
