/*
 * Builds a new linear paint from the four stored coordinates and the stops held by the base class,
 * and binds the attribute names to the tagged setters.
 */
#include "vardun/tavik/svg/paint/SvgLinearGradient.h"

#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/svg/SvgReader.h"

namespace vardun::tavik::svg {

std::shared_ptr<SvgLinearGradient> SvgLinearGradient::create(SvgRoot* root)
{
    return createJoined(std::shared_ptr<SvgLinearGradient>(new SvgLinearGradient()), root);
}

IPattern::Ptr SvgLinearGradient::createPattern()
{
    // The unit kind is dropped here: the defaults give a line from (0, 0) to (100, 0).
    const auto pattern =
        getTavikFactory()->createLinearPattern(Point2D(m_x1.value, m_y1.value), Point2D(m_x2.value, m_y2.value));
    pattern->addColorStops(getColorStops());
    return pattern;
}

void SvgLinearGradient::registerAttributes(SvgReader& reader)
{
    reader.registerAttribute<units::Unit, X1_tag, SvgLinearGradient>("x1");
    reader.registerAttribute<units::Unit, Y1_tag, SvgLinearGradient>("y1");
    reader.registerAttribute<units::Unit, X2_tag, SvgLinearGradient>("x2");
    reader.registerAttribute<units::Unit, Y2_tag, SvgLinearGradient>("y2");
}

}  // namespace vardun::tavik::svg
