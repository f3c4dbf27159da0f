// The scene graph at document size: drawing 1,000 elements, measuring their bounding boxes, and
// computed-style lookups (cached ancestor chains against a fresh breadth-first search).

#include <benchmark/benchmark.h>

#include "vardun/math/Transform2D.h"
#include "vardun/tavik/cairo/CairoDrawContext.h"
#include "vardun/tavik/cairo/CairoImageSurface.h"
#include "vardun/tavik/svg/graphicElements/SceneGraph.h"
#include "vardun/tavik/svg/graphicElements/content/Compound.h"
#include "vardun/tavik/svg/graphicElements/shapes/Rect.h"

using namespace vardun::tavik;
using namespace vardun::tavik::svg;
using namespace vardun::tavik::svg::graphicElements;
using units::Unit;

namespace {

struct Document {
    SceneGraph::Ptr graph = SceneGraph::create();
    std::vector<IDrawable::Ptr> leaves;
};

// A root, 50 groups of 19 rectangles (every fourth one rounded), each group two levels deep below
// the root with its own style and translation: 1,001 elements.
Document makeDocument()
{
    Document doc;
    auto& g = *doc.graph;
    auto root = Compound::create();
    g.addElement(root);
    g.setStyle(root, Style::fromString("stroke: black; stroke-width: 1; fill: #c0c0c0"));
    for (int i = 0; i < 50; ++i) {
        auto outer = Compound::create();
        auto group = Compound::create();
        g.addElement(outer);
        g.addElement(group);
        g.connectElements(root, outer);
        g.connectElements(outer, group);
        g.setTransformation(outer, vardun::math::translate2D((i % 10) * 50.0, (i / 10) * 100.0));
        g.setStyle(group, Style::fromString(i % 2 ? "fill: #3060c0" : "stroke-width: 2"));
        for (int j = 0; j < 19; ++j) {
            auto r = Rect::create();
            r->setRect({{Unit(j % 5 * 9.0, Unit::PIXEL), Unit(j / 5 * 20.0, Unit::PIXEL)},
                        {Unit(8, Unit::PIXEL), Unit(15, Unit::PIXEL)}});
            if (j % 4 == 0) {
                r->setRx(2);
                r->setRy(2);
            }
            g.addElement(r);
            g.connectElements(group, r);
            doc.leaves.push_back(r);
        }
    }
    return doc;
}

void BM_DrawSceneGraph_1000(benchmark::State& state)
{
    Document doc = makeDocument();
    auto ctx = std::make_shared<CairoDrawContext>(createCairoImageSurface(512, 512));
    doc.graph->draw(ctx);  // builds the process list
    for (auto _ : state)
        doc.graph->draw(ctx);
    state.SetItemsProcessed(state.iterations() * 1001);
}
BENCHMARK(BM_DrawSceneGraph_1000)->Unit(benchmark::kMillisecond);

void BM_BoundingBoxes_1000(benchmark::State& state)
{
    Document doc = makeDocument();
    for (auto _ : state) {
        doc.graph->clearBoundingBoxes();
        doc.graph->updateBoundingBoxes(512, 512);
    }
    state.SetItemsProcessed(state.iterations() * 1001);
}
BENCHMARK(BM_BoundingBoxes_1000)->Unit(benchmark::kMillisecond);

void BM_ComputedStyle_Cached(benchmark::State& state)
{
    Document doc = makeDocument();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.graph->getComputedStyle(doc.leaves[i++ % doc.leaves.size()]));
}
BENCHMARK(BM_ComputedStyle_Cached);

// The same lookup when the tree changed just before (the ancestor chains are rebuilt).
void BM_ComputedStyle_AfterEachChange(benchmark::State& state)
{
    Document doc = makeDocument();
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto extra = Rect::create();
        doc.graph->addElement(extra);
        state.ResumeTiming();
        benchmark::DoNotOptimize(doc.graph->getComputedStyle(doc.leaves[i++ % doc.leaves.size()]));
    }
}
BENCHMARK(BM_ComputedStyle_AfterEachChange);

}  // namespace
