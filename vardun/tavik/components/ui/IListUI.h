#pragma once
// What a list asks of its delegate: where cells lie and which cell lies under a point. No bounds is
// the null rectangle, no location the null point, no index -1.

#include <memory>

#include "vardun/tavik/geometry/Point2D.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik::components {
class AComponent;
}

namespace vardun::tavik::components::ui {

class IListUI {
public:
    virtual ~IListUI() = default;
    virtual Rectangle getCellBounds(const std::shared_ptr<AComponent>& list, int index0, int index1) = 0;
    virtual int locationToIndex(const std::shared_ptr<AComponent>& list, const Point2D& point) = 0;
    virtual Point2D indexToLocation(const std::shared_ptr<AComponent>& list, int index) = 0;
};

}  // namespace vardun::tavik::components::ui
