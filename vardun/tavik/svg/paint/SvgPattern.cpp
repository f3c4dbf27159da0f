/*
 * Renders the content below a pattern element into an image and returns that image as a repeating
 * paint. The content is first copied from the scene graph it belongs to into a temporary graph,
 * which is then drawn on the tile's own surface. The tile size and the matrix are read at the time
 * of the call, so attributes must be set before the paint is made.
 */
#include "vardun/tavik/svg/paint/SvgPattern.h"

#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/svg/SvgReader.h"
#include "vardun/tavik/svg/graphicElements/CopySubGraph.h"

#include <cmath>

namespace vardun::tavik::svg {

namespace {

// Truncated toward zero; a side that is negative, not finite or too large for a tile gives an
// empty tile.
std::int32_t tileSide(const units::Unit& length)
{
    const double side = length.solve(100.0);
    // The range is checked before the cast because converting an out-of-range double to an integer
    // is undefined. A side of 4096 passes, 10.7 becomes 10, and 0.5 passes but truncates to 0.
    if (!std::isfinite(side) || side <= 0.0 || side > SvgPattern::kMaxTileSide)
        return 0;
    return static_cast<std::int32_t>(std::trunc(side));
}

}  // namespace

std::shared_ptr<SvgPattern> SvgPattern::create(SvgRoot* root)
{
    return createJoined(std::shared_ptr<SvgPattern>(new SvgPattern()), root);
}

IPattern::Ptr SvgPattern::createPattern()
{
    // A singular patternTransform maps the tile onto nothing: the paint is an empty tile.
    const bool visible = math::isInvertibleAffine(m_patternTransform);
    const auto surface = getTavikFactory()->createImageSurface(visible ? tileSide(m_width) : 0,
                                                               visible ? tileSide(m_height) : 0);
    if (visible) {
        const auto tile = graphicElements::SceneGraph::create();
        // A compound that is in no scene graph yet leaves the temporary graph without content.
        if (const auto graph = getRelatedSceneGraph())
            graphicElements::copySubGraph(graph, tile, graph->getRelatedVertex(m_compound));
        tile->draw(getTavikFactory()->createContext(surface));
    }
    const auto pattern = getTavikFactory()->createSurfacePattern(surface);
    pattern->setExtend(IPattern::Extend::REPEAT);
    if (visible)
        pattern->setMatrix(m_patternTransform);
    return pattern;
}

void SvgPattern::registerAttributes(SvgReader& reader)
{
    reader.registerAttribute<units::Unit, X_tag, SvgPattern>("x");
    reader.registerAttribute<units::Unit, Y_tag, SvgPattern>("y");
    reader.registerAttribute<units::Unit, Width_tag, SvgPattern>("width");
    reader.registerAttribute<units::Unit, Height_tag, SvgPattern>("height");
    reader.registerAttribute<SvgPatternMatrix, Transform_tag, SvgPattern>("patternTransform");
}

}  // namespace vardun::tavik::svg
