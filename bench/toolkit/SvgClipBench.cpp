// One small SVG document (a port as the circuit shows it: halo, core, active mark, number) drawn
// under the clips a circuit's paint puts it under: none (the whole port), a 4 by 4 pixel square over
// the mark's ring, a square in the port's corner that none of its shapes reach, and a square beside
// the port. The drawing's cost should follow what the clip lets show.

#include <benchmark/benchmark.h>

#include "vardun/tavik/cairo/CairoDrawContext.h"
#include "vardun/tavik/cairo/CairoImageSurface.h"
#include "vardun/tavik/svg/SvgBuilder.h"
#include "vardun/tavik/svg/SvgRoot.h"

#include <string>

using namespace vardun::tavik;
using namespace vardun::tavik::svg;

namespace {

const char* const kPort =
    "<svg width='24' height='24'><style>"
    ".corona { fill: #ffd54a; fill-opacity: 0.5; stroke: none; }"
    ".core-input { fill: #d8dde3; } .core { stroke: white; stroke-width: 2; }"
    ".io-active { fill: none; stroke: #ff2d2d; stroke-width: 3; }"
    ".io-display { fill: black; stroke: none; font-size: 9; font-family: arial; }</style>"
    "<circle class='corona' cx='12' cy='12' r='11'/>"
    "<circle class='core core-input' cx='12' cy='12' r='8'/>"
    "<circle class='io-active' cx='12' cy='12' r='6'/>"
    "<text class='io-display' x='12' y='15'>3</text></svg>";

// Device boxes of the rows, the port's origin at (10.25, 10.5): (0, 0, 0, 0) draws unclipped.
const Rectangle kClips[] = {Rectangle(0, 0, 0, 0), Rectangle(27, 21, 4, 4), Rectangle(10, 10, 2, 2),
                            Rectangle(40, 40, 4, 4)};
const char* const kLabels[] = {"whole", "over the ring", "empty corner", "beside"};

void BM_drawPortUnderClip(benchmark::State& state)
{
    SvgBuilder builder;
    const auto root = builder.buildString(kPort);
    const auto graph = root->getRelatedSceneGraph();
    const auto surface = createCairoImageSurface(64, 64);
    const auto context = std::make_shared<CairoDrawContext>(surface);
    const Rectangle clip = kClips[state.range(0)];
    // Moved by a fraction of a pixel, as a child lands inside a scrolled circuit.
    context->translate(Point2D(10.25, 10.5));
    for (auto _ : state) {
        context->save();
        if (clip.getWidth() > 0) {
            context->identityMatrix();
            context->clip(clip);
            context->translate(Point2D(10.25, 10.5));
        }
        graph->draw(context);
        context->restore();
    }
    state.SetLabel(kLabels[state.range(0)]);
}
BENCHMARK(BM_drawPortUnderClip)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
