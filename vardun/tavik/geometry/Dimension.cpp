/*
 * Extents print as plain doubles, so the stream's own precision and locale apply.
 */
#include "vardun/tavik/geometry/Dimension.h"

#include <ostream>

namespace vardun::tavik {

std::ostream& operator<<(std::ostream& out, const Dimension& d)
{
    return out << "Dimension(" << d.width << ", " << d.height << ")";
}

}  // namespace vardun::tavik
