#pragma once
// Replaces a component's hit test: answers whether a point in the component's coordinates hits it
// (a knob, for example, is hit only inside its circle).

#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik::components {

class AComponent;

class HitStrategy {
public:
    virtual ~HitStrategy() = default;
    virtual bool contains(const AComponent& component, const Point2D& point) const = 0;
};

}  // namespace vardun::tavik::components
