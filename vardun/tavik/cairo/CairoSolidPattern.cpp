/*
 * Keeps the colour inside the cairo pattern and changes opacity by swapping in a new pattern, as
 * cairo cannot recolour one.
 */
#include "vardun/tavik/cairo/CairoSolidPattern.h"

#include <cairo.h>

namespace vardun::tavik {

CairoSolidPattern::CairoSolidPattern(const ColorRGBA& c)
    : CairoPatternBase(cairo_pattern_create_rgba(c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha()))
{
}

void CairoSolidPattern::setOpacity(double opacity)
{
    m_opacity = opacity;
    const ColorRGBA c = getSolidColor();
    cairo_pattern_t* rebuilt = cairo_pattern_create_rgba(c.getRed(), c.getGreen(), c.getBlue(), opacity);
    // A new pattern starts with the identity matrix and default extend, so both are copied; the
    // swap comes last because the old pattern is read until then.
    cairo_matrix_t matrix;
    cairo_pattern_get_matrix(getCairoPattern(), &matrix);
    cairo_pattern_set_matrix(rebuilt, &matrix);
    cairo_pattern_set_extend(rebuilt, cairo_pattern_get_extend(getCairoPattern()));
    replaceCairoPattern(rebuilt);
}

ColorRGBA CairoSolidPattern::getSolidColor()
{
    double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
    cairo_pattern_get_rgba(getCairoPattern(), &r, &g, &b, &a);
    return ColorRGBA(r, g, b, a);
}

}  // namespace vardun::tavik
