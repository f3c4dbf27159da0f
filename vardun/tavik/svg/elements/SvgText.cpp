/*
 * Creates text objects and registers the start point's x and y; the text itself arrives through
 * setXmlText and so needs no attribute here.
 */
#include "vardun/tavik/svg/elements/SvgText.h"

#include "vardun/tavik/svg/SvgReader.h"

namespace vardun::tavik::svg {

std::shared_ptr<SvgText> SvgText::create(SvgRoot* root)
{
    return createJoined(std::shared_ptr<SvgText>(new SvgText()), root);
}

void SvgText::registerAttributes(SvgReader& reader)
{
    reader.registerAttribute<units::Unit, X_tag, SvgText>("x");
    reader.registerAttribute<units::Unit, Y_tag, SvgText>("y");
}

}  // namespace vardun::tavik::svg
