#pragma once
// A radial gradient paint on a cairo radial pattern.

#include "vardun/tavik/cairo/CairoGradientBase.h"
#include "vardun/tavik/drawing/IRadialPattern.h"

namespace vardun::tavik {

class CairoRadialPattern : public CairoGradientBase, public IRadialPattern {
public:
    using Ptr = std::shared_ptr<CairoRadialPattern>;

    CairoRadialPattern(const Point2D& centre0, double radius0, const Point2D& centre1, double radius1);

    /// Origin (0, 0), width and height twice the second radius, wherever the centres are.
    Rectangle getBounds() override;
    Circles getRadialCircles() override;

protected:
    cairo_pattern_t* createEmptyGradient() override;
};

}  // namespace vardun::tavik
