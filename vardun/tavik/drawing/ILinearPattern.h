#pragma once
// A linear gradient paint.

#include "vardun/tavik/drawing/IGradient.h"
#include "vardun/tavik/drawing/IPattern.h"
#include "vardun/tavik/geometry/Point2D.h"

#include <utility>

namespace vardun::tavik {

class ILinearPattern : public virtual IPattern, public virtual IGradient {
public:
    using Ptr = std::shared_ptr<ILinearPattern>;

    /// The start point and the end point.
    virtual std::pair<Point2D, Point2D> getLinearPoints() = 0;
};

}  // namespace vardun::tavik
