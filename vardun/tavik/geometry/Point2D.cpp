/*
 * Coordinates go through toString, so the stream's precision and locale do not matter.
 */
#include "vardun/tavik/geometry/Point2D.h"

#include <ostream>

namespace vardun::tavik {

std::ostream& operator<<(std::ostream& out, const Point2D& p)
{
    return out << "Point2D(" << toString(p.x) << ", " << toString(p.y) << ")";
}

}  // namespace vardun::tavik
