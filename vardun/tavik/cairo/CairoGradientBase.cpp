/*
 * Keeps the colour stops twice: in m_stops as they were added, and in the cairo pattern, which the
 * queries read. Adding a stop writes to both. A cairo gradient has no opacity of its own, so
 * setOpacity builds a new pattern from m_stops with the alphas multiplied, carries the matrix and
 * the extend over, and swaps it in through the base class.
 */
#include "vardun/tavik/cairo/CairoGradientBase.h"

#include <cairo.h>

#include <stdexcept>
#include <string>

namespace vardun::tavik {

void CairoGradientBase::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    cairo_pattern_t* old = getCairoPattern();
    // CairoLinearPattern reads its end points from the old pattern here, so this, like reading the
    // matrix and the extend, must come before replaceCairoPattern gives that pattern up.
    cairo_pattern_t* rebuilt = createEmptyGradient();
    cairo_matrix_t matrix;
    cairo_pattern_get_matrix(old, &matrix);
    cairo_pattern_set_matrix(rebuilt, &matrix);
    cairo_pattern_set_extend(rebuilt, cairo_pattern_get_extend(old));
    for (const ColorStop& s : m_stops)
        cairo_pattern_add_color_stop_rgba(rebuilt, s.offset, s.color.getRed(), s.color.getGreen(), s.color.getBlue(),
                                          s.color.getAlpha() * opacity);
    replaceCairoPattern(rebuilt);
}

void CairoGradientBase::getColorStops(ColorStops& out, int start, int end)
{
    const int count = getNumberOfColorStops();
    const int last = end == ALL_STOPS ? count : end;
    if (end < start)
        return;
    // With 3 stops, 1..3 appends stops 1 and 2, 3..3 appends nothing, and 1..4 raises before `out`
    // is touched.
    if (start < 0 || start > last || last > count)
        throw std::out_of_range("colour stops " + std::to_string(start) + ".." + std::to_string(last) +
                                " outside the gradient's " + std::to_string(count));
    if (last <= start)
        return;
    out.reserve(out.size() + static_cast<std::size_t>(last - start));
    for (int i = start; i < last; ++i)
        out.push_back(getColorStop(i));
}

void CairoGradientBase::addColorStops(const ColorStops& stops)
{
    for (const ColorStop& s : stops)
        addColorStop(s);
}

void CairoGradientBase::addColorStop(const ColorRGBA& color, double offset)
{
    addColorStop(ColorStop{color, offset});
}

void CairoGradientBase::addColorStop(const ColorStop& stop)
{
    m_stops.push_back(stop);
    cairo_pattern_add_color_stop_rgba(getCairoPattern(), stop.offset, stop.color.getRed(), stop.color.getGreen(),
                                      stop.color.getBlue(), stop.color.getAlpha());
}

int CairoGradientBase::getNumberOfColorStops()
{
    int count = 0;
    cairo_pattern_get_color_stop_count(getCairoPattern(), &count);
    return count;
}

// Gives the alpha as the pattern holds it: a stop added with 0.5 reads 0.25 after a rebuild at
// opacity 0.5. cairo sorts stops by offset, so an index need not follow the order of adding.
IGradient::ColorStop CairoGradientBase::getColorStop(int index)
{
    double offset = 0.0, r = 0.0, g = 0.0, b = 0.0, a = 0.0;
    if (cairo_pattern_get_color_stop_rgba(getCairoPattern(), index, &offset, &r, &g, &b, &a) != CAIRO_STATUS_SUCCESS)
        throw std::out_of_range("colour stop " + std::to_string(index) + " outside the gradient's " +
                                std::to_string(getNumberOfColorStops()));
    return ColorStop{ColorRGBA(r, g, b, a), offset};
}

}  // namespace vardun::tavik
