/*
 * The classic locale keeps a global locale's decimal comma or digit grouping out.
 */
#include "vardun/tavik/geometry/Coordinate.h"

#include <locale>
#include <sstream>

namespace vardun::tavik {

std::string toString(Coordinate value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

}  // namespace vardun::tavik
