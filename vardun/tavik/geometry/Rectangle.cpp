/*
 * Prints corners rather than the size: Rectangle(1, 2, 3, 4) shows Point2D(4, 6) second.
 */
#include "vardun/tavik/geometry/Rectangle.h"

#include <ostream>

namespace vardun::tavik {

std::ostream& operator<<(std::ostream& out, const Rectangle& r)
{
    return out << "Rectangle(" << r.getOrigin() << ", " << r.getFarCorner() << ")";
}

}  // namespace vardun::tavik
