/*
 * Turns a flat list of coordinates into path instructions for the path element; SvgPolygon uses
 * the same conversion.
 */
#include "vardun/tavik/svg/elements/SvgPolyline.h"

#include "vardun/tavik/svg/SvgReader.h"

namespace vardun::tavik::svg {

using namespace graphicElements::pathInstruction;

PathInstructions SvgPolyline::pointsToInstructions(const std::vector<double>& points, bool closed)
{
    PathInstructions instructions;
    if (points.empty())
        return instructions;
    // A single number still gives a start point, with y = 0, so points[1] is not read past the
    // end.
    instructions.emplace_back(std::vector<double>{points[0], points.size() > 1 ? points[1] : 0.0}, MOVE_TO_ABS);
    // The start is repeated: 0, 0, 10, 0 gives M(0, 0) then L(0, 0, 10, 0), whose first line has
    // no length.
    instructions.emplace_back(points, LINE_TO_ABS);
    if (closed)
        instructions.emplace_back(std::vector<double>{}, CLOSE_PATH);
    return instructions;
}

std::shared_ptr<SvgPolyline> SvgPolyline::create(SvgRoot* root)
{
    return createJoined(std::shared_ptr<SvgPolyline>(new SvgPolyline()), root);
}

void SvgPolyline::set(const std::vector<double>& points, Points_tag)
{
    if (!points.empty())
        m_path->setPathInstructions(pointsToInstructions(points, false));
}

void SvgPolyline::registerAttributes(SvgReader& reader)
{
    reader.registerAttribute<std::vector<double>, Points_tag, SvgPolyline>("points");
}

}  // namespace vardun::tavik::svg
