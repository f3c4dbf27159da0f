// SVG documents of 500 elements: reading them (XML parse, objects, attributes, a style sheet,
// gradient references, use expansion) and drawing the built document on a 400 x 400 image.

#include <benchmark/benchmark.h>

#include "vardun/tavik/cairo/CairoDrawContext.h"
#include "vardun/tavik/cairo/CairoImageSurface.h"
#include "vardun/tavik/svg/SvgBuilder.h"
#include "vardun/tavik/svg/SvgRoot.h"
#include "vardun/tavik/text/PaintString.h"

#include <string>

using namespace vardun::tavik;
using namespace vardun::tavik::svg;

namespace {

// 25 groups of 20 shapes (rects, rounded rects, circles, paths, polylines, texts, uses): 500
// elements, plus a style element and two gradients.
std::string makeDocument()
{
    // The sheet exercises two kinds of selector: `.a` matches through the class of the groups
    // below, `rect` through the element name. The gradients `g` and `r` stand ahead of the shapes
    // that refer to them by url(#g) and url(#r).
    std::string text = "<svg width='400' height='400'><style>.a { stroke: black } rect { stroke-width: 2 }</style>"
                       "<defs><linearGradient id='g'><stop offset='0%' stop-color='red'/>"
                       "<stop offset='100%' stop-color='blue'/></linearGradient>"
                       "<radialGradient id='r'><stop offset='0%' stop-color='white'/>"
                       "<stop offset='100%' stop-color='green'/></radialGradient></defs>";
    for (int g = 0; g < 25; ++g) {
        // The groups fill a 5 by 5 grid of 80-unit cells, which spans the 400 x 400 image: group 7
        // lands at x = (7 % 5) * 80 = 160 and y = (7 / 5) * 80 = 80.
        const int x = (g % 5) * 80;
        const int y = (g / 5) * 80;
        text += "<g id='g" + std::to_string(g) + "' transform='translate(" + std::to_string(x) + "," + std::to_string(y) +
                ")' class='a'>";
        for (int i = 0; i < 20; ++i) {
            const std::string p = std::to_string(i * 3);
            // Twenty shapes cycle through seven kinds: the first six come three times in a group,
            // the use twice (i = 6 and 13), which makes 75 of each of the six and 50 uses in the
            // document.
            switch (i % 7) {
            case 0: text += "<rect x='" + p + "' y='5' width='20' height='10' fill='url(#g)'/>"; break;
            case 1: text += "<rect x='" + p + "' y='20' width='20' height='10' rx='3' ry='3' fill='orange'/>"; break;
            case 2: text += "<circle cx='" + p + "' cy='40' r='6' fill='url(#r)'/>"; break;
            case 3: text += "<path d='M" + p + ",50 c5,-10 10,10 15,0 a5,5 0 0,1 10,0' fill='none' stroke='teal'/>"; break;
            case 4: text += "<polyline points='" + p + ",60 5,70 10,60 15,70' fill='none' stroke='navy'/>"; break;
            case 5: text += "<text x='" + p + "' y='75' font-size='8'>A" + p + "</text>"; break;
            default: text += "<use xlink:href='#g0' transform='scale(0.1)'/>"; break;
            }
        }
        text += "</g>";
    }
    return text + "</svg>";
}

void BM_BuildDocumentOf500Elements(benchmark::State& state)
{
    const std::string text = makeDocument();
    for (auto _ : state) {
        // A fresh builder per pass keeps the previous build's state out of the next one, so its
        // construction is timed as well. The text is made before the loop and is not.
        SvgBuilder builder;
        benchmark::DoNotOptimize(builder.buildString(text));
    }
}
BENCHMARK(BM_BuildDocumentOf500Elements)->Unit(benchmark::kMillisecond);

void BM_DrawDocumentOf500Elements(benchmark::State& state)
{
    SvgBuilder builder;
    const auto root = builder.buildString(makeDocument());
    const auto graph = root->getRelatedSceneGraph();
    const auto surface = createCairoImageSurface(400, 400);
    for (auto _ : state) {
        // A new context per frame keeps one frame's drawing state out of the next. The surface is
        // shared and not cleared here, so a frame paints over the one before it.
        const auto context = std::make_shared<CairoDrawContext>(surface);
        graph->draw(context);
    }
}
BENCHMARK(BM_DrawDocumentOf500Elements)->Unit(benchmark::kMillisecond);

void BM_PaintString(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(createPatternFromString("lin(0,1,[97d8ffff:0, 32749bff:0.5, 97d8ffff:1])"));
}
BENCHMARK(BM_PaintString);

}  // namespace
