#pragma once
// A radial gradient paint between two circles.

#include "vardun/tavik/drawing/IGradient.h"
#include "vardun/tavik/drawing/IPattern.h"
#include "vardun/tavik/geometry/Point2D.h"

namespace vardun::tavik {

class IRadialPattern : public virtual IPattern, public virtual IGradient {
public:
    using Ptr = std::shared_ptr<IRadialPattern>;

    struct Circles {
        Point2D centre0;
        double radius0 = 0.0;
        Point2D centre1;
        double radius1 = 0.0;
    };

    /// The start circle and the end circle.
    virtual Circles getRadialCircles() = 0;
};

}  // namespace vardun::tavik
