// The circuit view's content panel with 1,000 components: inserting one at its z order (and taking it
// out again) and finding the component under a point in the connection-target band.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "com/Settings.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"

using namespace kel::gui::components;

namespace {

constexpr int kChildren = 1000;
// The layers the controller places at: connector lines, placed components, nodes, ports, links.
constexpr float kLayers[] = {1.0f, 3.0f, 4.0f, 4.5f, 5.0f};

KelCircuidView::Ptr makeView()
{
    static const bool initialised = [] {
        // A style that cannot be read is reported in a box: never open one in a bench run.
        setenv("CORVANE_NO_DIALOGS", "1", 0);
        com::Settings::initialize(CORVANE_DIST_DIR);
        return true;
    }();
    (void)initialised;
    return KelCircuidView::create();
}

std::shared_ptr<KelComponent> makeComponent(double x, double y)
{
    auto component = vardun::tavik::components::AComponent::createComponent<KelComponent>();
    component->setBounds(vardun::tavik::Rectangle(x, y, 30, 30));
    return component;
}

/// A view whose content panel holds 1,000 components on a 40 x 25 grid, their layers taken in turn.
KelCircuidView::Ptr makeFullView()
{
    auto view = makeView();
    for (int i = 0; i < kChildren; ++i)
        view->addAtZOrder(makeComponent(5000 + (i % 40) * 40, 5000 + (i / 40) * 40), kLayers[i % 5]);
    return view;
}

void BM_addAtZOrder(benchmark::State& state)
{
    auto view = makeFullView();
    auto component = makeComponent(5100, 5100);
    for (auto _ : state) {
        view->addAtZOrder(component, 4.0f);
        state.PauseTiming();
        view->remove(component);
        state.ResumeTiming();
    }
    state.counters["children"] = view->getContentPanel()->getComponentCount();
}
BENCHMARK(BM_addAtZOrder)->Unit(benchmark::kMicrosecond);

void BM_getComponentAt(benchmark::State& state)
{
    auto view = makeFullView();
    // Cell 998 (layer 4.5), near the end: the walk passes nearly every child of the band before it.
    const vardun::tavik::Point2D point(5000 + 38 * 40 + 10, 5000 + 24 * 40 + 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(view->getComponentAt(point, connectionTargetMinLayer, connectionTargetMaxLayer));
    state.counters["found"] = view->getComponentAt(point, connectionTargetMinLayer, connectionTargetMaxLayer) ? 1 : 0;
}
BENCHMARK(BM_getComponentAt)->Unit(benchmark::kMicrosecond);

}  // namespace
