/*
 * Turns attribute text into opacities and dash lengths on a style, for the declaration table to
 * call. Each setter returns the style it was given.
 */
#include "vardun/tavik/svg/style/StyleAttributeSetters.h"

#include "vardun/tavik/svg/values/ValueParsers.h"

namespace vardun::tavik::svg::styleAttributes {

namespace {

double readOpacity(const std::string& text)
{
    // Starts at 1 so that unreadable text means opaque.
    double value = 1.0;
    parseOpacity(text, value);
    return value;
}

}  // namespace

Style& setOpacity(Style& style, const std::string& text)
{
    const double value = readOpacity(text);
    return style.setFillOpacity(value).setStrokeOpacity(value);
}

Style& setStrokeOpacity(Style& style, const std::string& text)
{
    return style.setStrokeOpacity(readOpacity(text));
}

Style& setFillOpacity(Style& style, const std::string& text)
{
    return style.setFillOpacity(readOpacity(text));
}

Style& setStrokeDasharray(Style& style, const std::string& text)
{
    Dash::Ptr dash = parseDashArray(text);
    if (!dash)
        return style;
    // The offset moves into a new dash; the old one is not modified, because other styles may
    // share it.
    if (const Dash::Ptr old = style.getDash())
        dash->offset = old->offset;
    return style.setDash(dash);
}

}  // namespace vardun::tavik::svg::styleAttributes
