// The circuit drawn from the default style's SVG documents: the first paint of 100 processor nodes
// (each delegate reads its document, builds its image and proxies, then everything is laid out and
// drawn once into an image of the visible part), and one step of a corona fade on an SVG node (style
// of the proxy read, changed, applied; visibility; redraw request).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "gui/components/KelLookAndFeel.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/ui/svg/AKelDualUI.h"
#include "gui/components/circuit/ui/svg/KelSvgNodeUI.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "vardun/tavik/cairo/CairoDrawContext.h"
#include "vardun/tavik/cairo/CairoImageSurface.h"

using namespace kel::gui::components;
using vardun::tavik::Point2D;

namespace {

constexpr int kNodes = 100;
constexpr int kColumns = 10;
constexpr double kSpacing = 80;

std::shared_ptr<ui::KelLookAndFeel> startModule()
{
    static const bool started = [] {
        setenv("CORVANE_NO_DIALOGS", "1", 0);
        com::initiateModule(com::getModuleHandle(), CORVANE_DIST_DIR);
        return true;
    }();
    (void)started;
    return ui::KelLookAndFeel::create();
}

std::shared_ptr<KelProcessorNode> makeVolume(int i)
{
    auto node = KelConcreteProcessor<processorTypes::Volume>::create();
    node->setTypeName("kel.gui.internal.Volume");
    node->setLocation(Point2D((i % kColumns) * kSpacing, (i / kColumns) * kSpacing));
    return node;
}

void BM_firstPaintOf100SvgNodes(benchmark::State& state)
{
    const auto lookAndFeel = startModule();
    const int width = int(kColumns * kSpacing);
    const int height = int(kNodes / kColumns * kSpacing);
    auto surface = vardun::tavik::createCairoImageSurface(width, height);
    int svgNodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = KelCircuidView::create();
        std::vector<std::shared_ptr<KelProcessorNode>> nodes;
        for (int i = 0; i < kNodes; ++i) {
            nodes.push_back(makeVolume(i));
            view->addAtZOrder(nodes.back(), 4.0f, true);
        }
        auto context = std::make_shared<vardun::tavik::CairoDrawContext>(surface);
        state.ResumeTiming();

        const auto panel = view->getContentPanel();
        panel->installUI(lookAndFeel);
        context->translate(Point2D(-KelCircuidView::kStartPosition, -KelCircuidView::kStartPosition));
        for (const auto& node : nodes) {
            node->validate();
            context->save();
            context->translate(node->getLocation());
            node->paint(context);
            context->restore();
        }
        benchmark::DoNotOptimize(surface);

        state.PauseTiming();
        svgNodes = 0;
        for (const auto& node : nodes)
            if (auto dual = std::dynamic_pointer_cast<ui::AKelDualUI>(node->getUI()))
                svgNodes += std::dynamic_pointer_cast<ui::KelSvgNodeUI>(dual->getActiveUI()) != nullptr;
        nodes.clear();
        view.reset();
        state.ResumeTiming();
    }
    // A check that the SVG delegates served: all 100.
    state.counters["svgNodes"] = svgNodes;
}
BENCHMARK(BM_firstPaintOf100SvgNodes)->Unit(benchmark::kMillisecond);

void BM_coronaFadeStep(benchmark::State& state)
{
    const auto lookAndFeel = startModule();
    auto view = KelCircuidView::create();
    auto node = makeVolume(0);
    view->addAtZOrder(node, 4.0f, true);
    view->getContentPanel()->installUI(lookAndFeel);
    const auto dual = std::dynamic_pointer_cast<ui::AKelDualUI>(node->getUI());
    const auto svg = dual ? std::dynamic_pointer_cast<ui::KelSvgNodeUI>(dual->getActiveUI()) : nullptr;
    if (!svg) {
        state.SkipWithError("the node has no SVG delegate");
        return;
    }
    // Steps across the visibility threshold, as a fade in and out makes them.
    const double alphas[] = {0.05, 0.15, 0.3, 0.45};
    std::size_t i = 0;
    for (auto _ : state)
        svg->setCoronaAlpha(alphas[i++ % 4]);
    state.counters["visible"] = svg->getCorona()->isVisible() ? 1 : 0;
}
BENCHMARK(BM_coronaFadeStep)->Unit(benchmark::kMicrosecond);

}  // namespace
