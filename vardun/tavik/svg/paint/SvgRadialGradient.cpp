/*
 * Builds a new radial paint from the stored focus, centre and radius together with the stops
 * collected by the base class, and binds the attribute names to the tagged setters.
 */
#include "vardun/tavik/svg/paint/SvgRadialGradient.h"

#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/svg/SvgReader.h"

namespace vardun::tavik::svg {

std::shared_ptr<SvgRadialGradient> SvgRadialGradient::create(SvgRoot* root)
{
    return createJoined(std::shared_ptr<SvgRadialGradient>(new SvgRadialGradient()), root);
}

IPattern::Ptr SvgRadialGradient::createPattern()
{
    // The defaults give a start circle at (50, 50) with radius 0 and an end circle at (50, 50)
    // with radius 50.
    const auto pattern = getTavikFactory()->createRadialPattern(Point2D(m_fx.value, m_fy.value), 0.0,
                                                                Point2D(m_cx.value, m_cy.value), m_r.value);
    pattern->addColorStops(getColorStops());
    return pattern;
}

void SvgRadialGradient::registerAttributes(SvgReader& reader)
{
    reader.registerAttribute<units::Unit, CX_tag, SvgRadialGradient>("cx");
    reader.registerAttribute<units::Unit, CY_tag, SvgRadialGradient>("cy");
    reader.registerAttribute<units::Unit, FX_tag, SvgRadialGradient>("fx");
    reader.registerAttribute<units::Unit, FY_tag, SvgRadialGradient>("fy");
    reader.registerAttribute<units::Unit, R_tag, SvgRadialGradient>("r");
}

}  // namespace vardun::tavik::svg
