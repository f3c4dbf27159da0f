/*
 * Creates ellipse objects and registers their four attributes with the reader; all four are
 * units::Unit, so only the tag type tells one set overload from another.
 */
#include "vardun/tavik/svg/elements/SvgEllipse.h"

#include "vardun/tavik/svg/SvgReader.h"

namespace vardun::tavik::svg {

std::shared_ptr<SvgEllipse> SvgEllipse::create(SvgRoot* root)
{
    return createJoined(std::shared_ptr<SvgEllipse>(new SvgEllipse()), root);
}

void SvgEllipse::registerAttributes(SvgReader& reader)
{
    reader.registerAttribute<units::Unit, CX_tag, SvgEllipse>("cx");
    reader.registerAttribute<units::Unit, CY_tag, SvgEllipse>("cy");
    reader.registerAttribute<units::Unit, RX_tag, SvgEllipse>("rx");
    reader.registerAttribute<units::Unit, RY_tag, SvgEllipse>("ry");
}

}  // namespace vardun::tavik::svg
