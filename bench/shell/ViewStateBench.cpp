// The view part of the state with the editor open (needs a display, e.g. xvfb-run): getChunk of an
// instance whose editor shows 200 Volume nodes (with their ports, knobs and links), and how long a
// host thread waits for the UI lock while the window thread idles that editor at 60 Hz, with
// nothing to redraw (repaint:0) or redrawing the whole view each frame (repaint:1).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "bench/support/EditorHost.h"
#include "gui/KelControl.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "plugin/instance/CorvaneEditor.h"
#include "vardun/tavik/components/windows/UILock.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace {

using vardun::tavik::components::UILock;
using Clock = std::chrono::steady_clock;

/// An instance with its editor open in a parent window, showing `nodes` Volume nodes. Made and
/// used on one thread: that thread is the window thread.
struct Rig : corvane::bench::EditorHost {
    explicit Rig(int nodes)
    {
        if (!openEditor())
            return;
        auto view = editor->getMainView();
        auto* control = kel::gui::getControlForComponent(view);
        auto create = kel::gui::components::getComponentFactory(view).getProcessorCreator("internal.Volume");
        std::shared_ptr<kel::gui::components::KelProcessorNode> previous;
        for (int i = 0; i < nodes; ++i) {
            auto node = create(view);
            control->addNode(view, node);
            node->setLocation(vardun::tavik::Point2D(5000 + 40 * (i % 20), 5000 + 50 * (i / 20)));
            if (previous)
                control->connect(view, previous->getOutputPorts().at(0), node->getInputPorts().at(0));
            previous = node;
        }
        view->getSelection()->clear();
        editor->idle();
    }
};

void BM_getChunkWithTheEditorOpen200Nodes(benchmark::State& state)
{
    Rig rig(200);
    if (rig.editor == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    std::int32_t size = 0;
    for (auto _ : state) {
        void* data = nullptr;
        size = rig.instance->getChunk(&data, false);
        benchmark::DoNotOptimize(data);
    }
    state.counters["chunk_bytes"] = double(size);
    state.counters["components"] = double(rig.editor->getMainView()->getContentPanel()->getComponentCount());
}
BENCHMARK(BM_getChunkWithTheEditorOpen200Nodes)->Unit(benchmark::kMillisecond);

void BM_hostThreadWaitsForTheUILockWhileTheEditorIdlesAt60Hz(benchmark::State& state)
{
    std::atomic<bool> ready{false}, failed{false}, stop{false};
    std::atomic<long> frames{0};
    const bool repaint = state.range(0) != 0;
    std::thread window([&] {
        Rig rig(200);
        if (rig.editor == nullptr) {
            failed = true;
            ready = true;
            return;
        }
        ready = true;
        auto next = Clock::now();
        while (!stop.load()) {
            if (repaint)
                rig.editor->getMainView()->redraw();  // a full repaint each frame: the longest unit
            rig.editor->idle();
            ++frames;
            next += std::chrono::microseconds(1'000'000 / 60);
            std::this_thread::sleep_until(next);
        }
    });
    while (!ready.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (failed.load()) {
        window.join();
        state.SkipWithError("no display");
        return;
    }
    double longest = 0;
    const auto begun = Clock::now();
    long tries = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            const UILock::Guard host(UILock::kStateWait);
            benchmark::ClobberMemory();
        }
        const double waited = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(waited);
        longest = std::max(longest, waited * 1e6);
        // Hosts save now and then, not in a loop: land at random points of the frame.
        ++tries;
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + (tries * 7919) % 15000));
    }
    stop = true;
    window.join();
    state.counters["longest_wait_us"] = longest;
    state.counters["frames"] = double(frames.load());
    state.counters["seconds"] = std::chrono::duration<double>(Clock::now() - begun).count();
}
BENCHMARK(BM_hostThreadWaitsForTheUILockWhileTheEditorIdlesAt60Hz)
    ->ArgName("repaint")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)->Iterations(300)->UseManualTime();

}  // namespace
