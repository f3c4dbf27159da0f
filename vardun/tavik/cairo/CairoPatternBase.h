#pragma once
// Common part of the cairo paints: one cairo pattern (shared, released with cairo_pattern_destroy),
// the paint's opacity, and the pattern matrix and extend kept by cairo. A new object has opacity 1
// and the identity matrix. Patterns check no cairo status and raise nothing, except for a colour
// stop asked for out of range.

#include "vardun/tavik/drawing/IPattern.h"

typedef struct _cairo_pattern cairo_pattern_t;

namespace vardun::tavik {

class CairoPatternBase : public virtual IPattern {
public:
    using Ptr = std::shared_ptr<CairoPatternBase>;

    /// Takes ownership of one reference to the cairo pattern.
    explicit CairoPatternBase(cairo_pattern_t* pattern);

    double getOpacity() override { return m_opacity; }
    void setMatrix(const math::Matrix& matrix) override;
    math::Matrix getMatrix() override;
    void setExtend(Extend extend) override;
    Extend getExtend() override;

    /// The cairo pattern painted now. An opacity change may replace it: holders must ask again.
    cairo_pattern_t* getCairoPattern() const { return m_pattern.get(); }

protected:
    void replaceCairoPattern(cairo_pattern_t* pattern);

    double m_opacity = 1.0;

private:
    std::shared_ptr<cairo_pattern_t> m_pattern;
};

}  // namespace vardun::tavik
