#pragma once
// Setters of the style-attribute table for the opacities and the dash lengths: each takes the style
// and the attribute's text and answers the style. Bad text never raises.

#include "vardun/tavik/svg/style/Style.h"

#include <string>

namespace vardun::tavik::svg::styleAttributes {

/// "opacity": both opacities become the value read from the text, 1 when it cannot be read.
Style& setOpacity(Style& style, const std::string& text);
/// "stroke-opacity": the same for the stroke opacity only.
Style& setStrokeOpacity(Style& style, const std::string& text);
/// "fill-opacity": the same for the fill opacity only.
Style& setFillOpacity(Style& style, const std::string& text);
/// "stroke-dasharray": a new dash of the lengths, keeping the offset of the style's dash (so a
/// "stroke-dashoffset" given earlier survives); an empty text changes nothing.
Style& setStrokeDasharray(Style& style, const std::string& text);

}  // namespace vardun::tavik::svg::styleAttributes
