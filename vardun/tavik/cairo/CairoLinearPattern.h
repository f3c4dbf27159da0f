#pragma once
// A linear gradient paint on a cairo linear pattern.

#include "vardun/tavik/cairo/CairoGradientBase.h"
#include "vardun/tavik/drawing/ILinearPattern.h"

namespace vardun::tavik {

class CairoLinearPattern : public CairoGradientBase, public ILinearPattern {
public:
    using Ptr = std::shared_ptr<CairoLinearPattern>;

    CairoLinearPattern(const Point2D& start, const Point2D& end);

    /// Origin the start point, size end - start (may be negative).
    Rectangle getBounds() override;
    std::pair<Point2D, Point2D> getLinearPoints() override;

protected:
    cairo_pattern_t* createEmptyGradient() override;
};

}  // namespace vardun::tavik
