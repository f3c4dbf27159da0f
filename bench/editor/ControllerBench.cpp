// The circuit controller: a producer's change of a knob's parameter off the window thread, adding a
// Volume node with its default knob, removing a node that 50 connections end at, a pass of the
// updaters over the slots of 64 step nodes none of which changed, and the heap allocations of the
// host's audio thread while its blocks move the output parameters of twenty knobs (every
// malloc-family call of that thread is counted; the editor's promise is 0).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

// Counts on the audio thread only; the window thread's allocations are not the question.
#include "bench/support/ThreadMallocCount.h"

#include "com/Settings.h"
#include "gui/KelControl.h"
#include "gui/KelUpdaters.h"
#include "gui/ViewModelMap.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "platform/vst2/Vst2.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/model/IParameter.h"
#include "tests/vst2/ProbePlug.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/windows/FramedWindow.h"

using namespace kel::gui;
using namespace kel::gui::components;

namespace {

/// A circuit view in a window, registered for a plug-in object of type Plug built from `args`.
template <class Plug>
struct BasicCircuit {
    template <class... Args>
    explicit BasicCircuit(Args&&... args) : plug(std::forward<Args>(args)...)
    {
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
    ~BasicCircuit() { kel::processing::CorvanePlug::unregisterView(view); }

    KelProcessorNode::Ptr add(const char* type)
    {
        auto node = getComponentFactory(view).getProcessorCreator(type)(view);
        getControlForComponent(view)->addNode(view, node);
        return node;
    }

    Plug plug;
    KelCircuidView::Ptr view;
    std::shared_ptr<vardun::tavik::components::FramedWindow> window;
};

using Circuit = BasicCircuit<kel::processing::CorvanePlug>;

/// A host that answers its version and nothing else, without allocating.
std::intptr_t quietHost(platform::vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == platform::vst2::audioMasterVersion ? platform::vst2::kVstVersion : 0;
}

using HostedPlug = corvane::test::ProbeWrapper<2, 0, 0x5F6B6342, kel::processing::CorvanePlug>;

void producerChange(benchmark::State& state)
{
    Circuit circuit;
    circuit.add("internal.Volume");
    std::shared_ptr<kel::processing::IParameter> parameter;
    for (const auto& child : circuit.view->getContentPanel()->getComponents())
        if (auto knob = std::dynamic_pointer_cast<KelParameter>(child.get()))
            parameter = std::dynamic_pointer_cast<kel::processing::IParameter>(circuit.plug.getViewModelMap()->getModel(knob));
    if (!parameter) {
        state.SkipWithError("no knob");
        return;
    }
    // Measured on a thread of its own: the window thread would update the knob at once.
    std::thread producer([&] {
        float value = 0.0f;
        for (auto _ : state) {
            value = value > 0.9f ? 0.0f : value + 0.01f;
            parameter->setValue(value);
        }
    });
    producer.join();
}
BENCHMARK(producerChange);

void addNodeWithKnobs(benchmark::State& state)
{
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
        auto hub = circuit.add("internal.InputStep(50,0)");
        for (int i = 0; i < 50; ++i) {
            auto source = circuit.add("internal.Volume");
            getControlForComponent(circuit.view)
                ->connect(circuit.view, source->getOutputPorts().at(0), hub->getInputPorts().at(static_cast<std::size_t>(i)));
        }
        state.ResumeTiming();
        getControlForComponent(circuit.view)->removeComponent(circuit.view, hub);
    }
}
BENCHMARK(removeNodeWith50Links)->Iterations(10)->Unit(benchmark::kMillisecond);

/// A pass of the knob and switch updaters over the slots of 64 step nodes when something elsewhere
/// woke them and none of these nodes changed: what every step of one node costs the others.
void updaterPassOverStillSteps(benchmark::State& state)
{
    Circuit circuit;
    for (int i = 0; i < 64; ++i)
        circuit.add("internal.InputStep");
    KnobUpdater::instance().onTimer();
    SwitchUpdater::instance().onTimer();
    for (auto _ : state) {
        KnobUpdater::instance().wake();
        KnobUpdater::instance().onTimer();
        SwitchUpdater::instance().wake();
        SwitchUpdater::instance().onTimer();
    }
    state.counters["knob_slots"] = double(KnobUpdater::instance().pendingCount());
    state.counters["switch_slots"] = double(SwitchUpdater::instance().pendingCount());
}
BENCHMARK(updaterPassOverStillSteps)->Iterations(20000)->Unit(benchmark::kMicrosecond);

/// Blocks of 256 whose processing moves the output parameters of twenty level followers, each shown
/// as a knob: what the host's audio thread allocates per block, the first blocks included.
void audioBlocksMovingTwentyOutputKnobs(benchmark::State& state)
{
    constexpr int kBlock = 256;
    BasicCircuit<HostedPlug> circuit(&quietHost);
    circuit.plug.setSampleRate(44100.0f);
    circuit.plug.setBlockSize(kBlock);
    auto* control = getControlForComponent(circuit.view);
    std::vector<vardun::tavik::components::AComponent::Ptr> entries, exits;
    control->createIOComponents(circuit.view, entries, exits);
    auto entry = std::dynamic_pointer_cast<KelNode>(entries.at(0));
    for (int i = 0; i < 20; ++i) {
        auto node = circuit.add("internal.PeakTracker");
        if (!control->connect(circuit.view, entry, node->getInputPorts().at(0))) {
            state.SkipWithError("a level follower was not connected");
            return;
        }
    }
    auto* effect = circuit.plug.getAeffect();
    long blocks = 0;
    long total = 0;
    long worst = 0;
    std::thread audio([&] {
        std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        for (auto _ : state) {
            const float level = 0.005f * static_cast<float>(blocks % 100 + 1);
            std::fill(left.begin(), left.end(), level);
            std::fill(right.begin(), right.end(), level);
            t_mallocs = 0;
            t_countMallocs = true;
            effect->processReplacing(effect, inputs, outputs, kBlock);
            t_countMallocs = false;
            total += t_mallocs;
            worst = std::max(worst, t_mallocs);
            ++blocks;
        }
    });
    audio.join();
    KnobUpdater::instance().onTimer();  // what the blocks marked, on this (the window) thread
    state.counters["allocations"] = static_cast<double>(total);
    state.counters["worst_block"] = static_cast<double>(worst);
    state.counters["blocks"] = static_cast<double>(blocks);
    state.counters["hooked"] = CORVANE_HOOK_MALLOC;
    state.SetItemsProcessed(blocks * kBlock);
}
BENCHMARK(audioBlocksMovingTwentyOutputKnobs)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
