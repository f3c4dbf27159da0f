/*
 * Holds a cairo pattern by shared pointer and translates matrices and extend modes between the
 * drawing interface and cairo.
 */
#include "vardun/tavik/cairo/CairoPatternBase.h"

#include <cairo.h>

namespace vardun::tavik {

// Takes over the caller's reference, which cairo_pattern_destroy drops when the last shared
// pointer goes.
CairoPatternBase::CairoPatternBase(cairo_pattern_t* pattern) : m_pattern(pattern, &cairo_pattern_destroy)
{
    setMatrix(math::identity3());
}

void CairoPatternBase::replaceCairoPattern(cairo_pattern_t* pattern)
{
    // A raw pointer fetched earlier may dangle after this, unless another owner still holds the
    // old pattern.
    m_pattern.reset(pattern, &cairo_pattern_destroy);
}

void CairoPatternBase::setMatrix(const math::Matrix& m)
{
    // cairo would put the paint into an error state that ends drawing on any context using it.
    if (!math::isInvertibleAffine(m))
        return;
    cairo_matrix_t matrix;
    // cairo takes the values column by column, so m(1, 0) comes second and the translation last.
    cairo_matrix_init(&matrix, m(0, 0), m(1, 0), m(0, 1), m(1, 1), m(0, 2), m(1, 2));
    // cairo maps user space to pattern space with this matrix, so a scale of 2 paints the pattern
    // at half size.
    cairo_pattern_set_matrix(m_pattern.get(), &matrix);
}

math::Matrix CairoPatternBase::getMatrix()
{
    cairo_matrix_t matrix;
    cairo_pattern_get_matrix(m_pattern.get(), &matrix);
    // cairo stores no third row; it stays 0 0 1 from the identity.
    math::Matrix m = math::identity3();
    m(0, 0) = matrix.xx;
    m(0, 1) = matrix.xy;
    m(0, 2) = matrix.x0;
    m(1, 0) = matrix.yx;
    m(1, 1) = matrix.yy;
    m(1, 2) = matrix.y0;
    return m;
}

void CairoPatternBase::setExtend(Extend extend)
{
    cairo_extend_t value = CAIRO_EXTEND_NONE;
    switch (extend) {
    case Extend::REPEAT: value = CAIRO_EXTEND_REPEAT; break;
    case Extend::REFLECT: value = CAIRO_EXTEND_REFLECT; break;
    case Extend::PAD: value = CAIRO_EXTEND_PAD; break;
    default: break;
    }
    cairo_pattern_set_extend(m_pattern.get(), value);
}

IPattern::Extend CairoPatternBase::getExtend()
{
    switch (cairo_pattern_get_extend(m_pattern.get())) {
    case CAIRO_EXTEND_REPEAT: return Extend::REPEAT;
    case CAIRO_EXTEND_REFLECT: return Extend::REFLECT;
    case CAIRO_EXTEND_PAD: return Extend::PAD;
    default: return Extend::NONE;
    }
}

}  // namespace vardun::tavik
