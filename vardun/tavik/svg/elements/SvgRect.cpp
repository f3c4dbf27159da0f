/*
 * Creates rectangle objects and registers their attributes under two value types: position and
 * size as units::Unit, rx and ry as double. Each type matches the parameter of the set overload
 * with the same tag.
 */
#include "vardun/tavik/svg/elements/SvgRect.h"

#include "vardun/tavik/svg/SvgReader.h"

namespace vardun::tavik::svg {

std::shared_ptr<SvgRect> SvgRect::create(SvgRoot* root)
{
    return createJoined(std::shared_ptr<SvgRect>(new SvgRect()), root);
}

void SvgRect::registerAttributes(SvgReader& reader)
{
    reader.registerAttribute<units::Unit, X_tag, SvgRect>("x");
    reader.registerAttribute<units::Unit, Y_tag, SvgRect>("y");
    reader.registerAttribute<units::Unit, WIDTH_tag, SvgRect>("width");
    reader.registerAttribute<units::Unit, HEIGHT_tag, SvgRect>("height");
    reader.registerAttribute<double, RX_tag, SvgRect>("rx");
    reader.registerAttribute<double, RY_tag, SvgRect>("ry");
}

}  // namespace vardun::tavik::svg
