// The circuit controller: a producer's change of a knob's parameter off the window thread, adding a
// Volume node with its default knob, and removing a node that 50 connections end at.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "com/Settings.h"
#include "gui/KelControl.h"
#include "gui/ViewModelMap.h"
#include "gui/components/BgPane.h"
#include "gui/components/KelCircuidView.h"
#include "gui/components/KelComponentFactory.h"
#include "gui/components/KelConcreteParameter.h"
#include "gui/components/KelProcessorNode.h"
#include "processing/CorvanePlug.h"
#include "processing/IParameter.h"
#include "vardun/tavik/components/FramedWindow.h"
#include "vardun/tavik/components/Panel.h"

using namespace kel::gui;
using namespace kel::gui::components;

namespace {

// One plug with one view, placed in a window and registered with the plug. Members are destroyed
// in reverse order (window, view, plug), and the destructor's body runs before any of them, so the
// view is unregistered while all three still exist.
struct Circuit {
    Circuit()
    {
        // Runs once per process, however many circuits the benchmarks make. The last argument of
        // setenv is 0, so a value already in the environment stays.
        static const bool initialised = [] {
            setenv("CORVANE_NO_DIALOGS", "1", 0);
            com::Settings::initialize(CORVANE_DIST_DIR);
            return true;
        }();
        (void)initialised;
        plug.open();
        view = KelCircuidView::create();
        window = vardun::tavik::components::FramedWindow::create(nullptr);
        window->getContentPane()->add(view);
        plug.registerView(view);
    }
    ~Circuit() { kel::processing::CorvanePlug::unregisterView(view); }

    KelProcessorNode::Ptr add(const char* type)
    {
        // The creator is looked up by the type string and only makes the node; addNode then puts
        // it into the circuit.
        auto node = getComponentFactory(view).getProcessorCreator(type)(view);
        getControlForComponent(view)->addNode(view, node);
        return node;
    }

    kel::processing::CorvanePlug plug;
    KelCircuidView::Ptr view;
    std::shared_ptr<vardun::tavik::components::FramedWindow> window;
};

void producerChange(benchmark::State& state)
{
    Circuit circuit;
    circuit.add("internal.Volume");
    std::shared_ptr<kel::processing::IParameter> parameter;
    // The knob was added along with the Volume node and is found by its type among the panel's
    // children; the view-model map leads from it to the parameter. The loop does not stop at a
    // match, so the last knob decides.
    for (const auto& child : circuit.view->getContentPanel()->getComponents())
        if (auto knob = std::dynamic_pointer_cast<KelParameter>(child.get()))
            parameter = std::dynamic_pointer_cast<kel::processing::IParameter>(circuit.plug.getViewModelMap()->getModel(knob));
    // The producer thread dereferences the parameter unchecked, so a null has to end the run here.
    if (!parameter) {
        state.SkipWithError("no knob");
        return;
    }
    // Measured on a thread of its own: the window thread would update the knob at once.
    std::thread producer([&] {
        float value = 0.0f;
        for (auto _ : state) {
            // Climbs in steps of 0.01 and restarts at 0 once past 0.9, so consecutive calls pass
            // different values.
            value = value > 0.9f ? 0.0f : value + 0.01f;
            parameter->setValue(value);
        }
    });
    // The lambda holds references to locals, and destroying a std::thread that is still joinable
    // terminates the program.
    producer.join();
}
BENCHMARK(producerChange);

void addNodeWithKnobs(benchmark::State& state)
{
    // One circuit serves the whole run and nothing is removed, so each add meets one more Volume
    // node than the last. The fixed 200 iterations keep that growth the same in every run.
    Circuit circuit;
    for (auto _ : state)
        circuit.add("internal.Volume");
}
BENCHMARK(addNodeWithKnobs)->Iterations(200);

void removeNodeWith50Links(benchmark::State& state)
{
    Circuit circuit;
    for (auto _ : state) {
        state.PauseTiming();
        // The hub and its links are built anew with the clock stopped, because the timed call
        // removes the hub. at() throws if the hub has fewer than 50 inputs.
        auto hub = circuit.add("internal.InputStep(50,0)");
        for (int i = 0; i < 50; ++i) {
            auto source = circuit.add("internal.Volume");
            getControlForComponent(circuit.view)
                ->connect(circuit.view, source->getOutputPorts().at(0), hub->getInputPorts().at(static_cast<std::size_t>(i)));
        }
        state.ResumeTiming();
        // Only the hub's removal is requested. The 50 sources are not, so ten iterations add 500
        // Volume nodes in all.
        getControlForComponent(circuit.view)->removeComponent(circuit.view, hub);
    }
}
BENCHMARK(removeNodeWith50Links)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
