// Circuit components: layoutPorts of a processor node with 8 inputs and 8 outputs, once when the
// ports still have to be linked into the view (32 components added) and once when they only move.
// Every port move also moves its link (the link follows its ends in the same step).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "com/Settings.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/view/KelCircuidView.h"

using namespace kel::gui::components;

namespace {

using VolumeNode = KelConcreteProcessor<processorTypes::Volume>;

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

VolumeNode::Ptr makeNode(const KelCircuidView::Ptr& view)
{
    auto node = VolumeNode::create();
    node->setBounds(vardun::tavik::Rectangle(5200, 5200, 40, 40));
    view->addAtZOrder(node, 4.0f);
    node->createPorts(8, 8);
    for (const auto* ports : {&node->getInputPorts(), &node->getOutputPorts()})
        for (const auto& port : *ports)
            port->setSize(12, 12);
    return node;
}

void BM_LayoutPortsLinkingSixteenPorts(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto view = makeView();
        auto node = makeNode(view);
        state.ResumeTiming();
        node->layoutPorts();
        benchmark::DoNotOptimize(node->getOutputPorts().back()->getLocation());
        state.PauseTiming();
        node.reset();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LayoutPortsLinkingSixteenPorts)->Unit(benchmark::kMicrosecond);

void BM_LayoutPortsMovingSixteenLinkedPorts(benchmark::State& state)
{
    auto view = makeView();
    auto node = makeNode(view);
    node->layoutPorts();
    double x = 5200;
    for (auto _ : state) {
        x = x > 5300 ? 5200 : x + 1;
        node->setLocation(x, 5200);
        node->layoutPorts();
        benchmark::DoNotOptimize(node->getOutputPorts().back()->getLocation());
    }
}
BENCHMARK(BM_LayoutPortsMovingSixteenLinkedPorts)->Unit(benchmark::kMicrosecond);

}  // namespace
