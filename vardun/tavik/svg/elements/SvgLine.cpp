/*
 * Creates line objects and registers the coordinates of both end points; each registration pairs
 * an attribute name with the tag of the set overload that writes that coordinate.
 */
#include "vardun/tavik/svg/elements/SvgLine.h"

#include "vardun/tavik/svg/SvgReader.h"

namespace vardun::tavik::svg {

std::shared_ptr<SvgLine> SvgLine::create(SvgRoot* root)
{
    return createJoined(std::shared_ptr<SvgLine>(new SvgLine()), root);
}

void SvgLine::registerAttributes(SvgReader& reader)
{
    reader.registerAttribute<units::Unit, X1_tag, SvgLine>("x1");
    reader.registerAttribute<units::Unit, Y1_tag, SvgLine>("y1");
    reader.registerAttribute<units::Unit, X2_tag, SvgLine>("x2");
    reader.registerAttribute<units::Unit, Y2_tag, SvgLine>("y2");
}

}  // namespace vardun::tavik::svg
