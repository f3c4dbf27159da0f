/*
 * Renders the pattern's content into an image and returns it as a repeating surface paint.
 * createPattern copies the element's subtree into a graph of its own, draws that graph on a new
 * image, then sets the repeat and the pattern's transform. It sees just what hangs below the
 * element at that moment, so it belongs after reading; setPaint reaches it through a request to
 * the root.
 */
#include "vardun/tavik/svg/SvgPattern.h"

#include "vardun/tavik/ITavikFactory.h"
#include "vardun/tavik/svg/SvgReader.h"
#include "vardun/tavik/svg/graphicElements/CopySubGraph.h"

#include <cmath>

namespace vardun::tavik::svg {

namespace {

// Truncated toward zero; a side that is not finite or too large for a tile gives an empty tile.
std::int32_t tileSide(const units::Unit& length)
{
    const double side = length.solve(100.0);
    // Tested before the cast, because converting NaN, infinity or a value beyond the integer's
    // range is undefined.
    if (!std::isfinite(side) || side > SvgPattern::kMaxTileSide)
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
    const auto tile = graphicElements::SceneGraph::create();
    // Without a scene graph the tile graph stays empty.
    if (const auto graph = getRelatedSceneGraph())
        graphicElements::copySubGraph(graph, tile, graph->getRelatedVertex(m_compound));
    const auto surface = getTavikFactory()->createImageSurface(tileSide(m_width), tileSide(m_height));
    tile->draw(getTavikFactory()->createContext(surface));
    const auto pattern = getTavikFactory()->createSurfacePattern(surface);
    pattern->setExtend(IPattern::Extend::REPEAT);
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
