/*
 * Creates circle objects and registers their attributes, each by value type, tag and class; the
 * tag tells apart setters that take the same units::Unit.
 */
#include "vardun/tavik/svg/elements/SvgCircle.h"

#include "vardun/tavik/svg/SvgReader.h"

namespace vardun::tavik::svg {

std::shared_ptr<SvgCircle> SvgCircle::create(SvgRoot* root)
{
    return createJoined(std::shared_ptr<SvgCircle>(new SvgCircle()), root);
}

void SvgCircle::registerAttributes(SvgReader& reader)
{
    reader.registerAttribute<units::Unit, CX_tag, SvgCircle>("cx");
    reader.registerAttribute<units::Unit, CY_tag, SvgCircle>("cy");
    reader.registerAttribute<units::Unit, R_tag, SvgCircle>("r");
}

}  // namespace vardun::tavik::svg
