/*
 * Creates polygon objects and turns their points into a closed path with the conversion that
 * SvgPolyline provides.
 */
#include "vardun/tavik/svg/elements/SvgPolygon.h"

#include "vardun/tavik/svg/SvgReader.h"

namespace vardun::tavik::svg {

std::shared_ptr<SvgPolygon> SvgPolygon::create(SvgRoot* root)
{
    return createJoined(std::shared_ptr<SvgPolygon>(new SvgPolygon()), root);
}

void SvgPolygon::set(const std::vector<double>& points, Points_tag)
{
    // An empty list leaves the path as it was instead of clearing it.
    if (!points.empty())
        m_path->setPathInstructions(SvgPolyline::pointsToInstructions(points, true));
}

void SvgPolygon::registerAttributes(SvgReader& reader)
{
    reader.registerAttribute<std::vector<double>, Points_tag, SvgPolygon>("points");
}

}  // namespace vardun::tavik::svg
