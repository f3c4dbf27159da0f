// The demo session's circuit as a host runs it: input -> 3 Band EQ -> gain.lua -> Volume -> Pan ->
// output with two host knobs, in an instance of corvane.so of its own, per 512-sample block at
// 44.1 kHz (11.6 ms of sound). Beside it, each in an instance of its own: the EQ node alone, the
// script node alone, Volume + Pan, and the EQ node bridged (Corvane.bridge); and as yardsticks in
// the same run: 3BandEQ hosted directly and gain.lua's loop in a bare Lua state. Counters:
// block_ns (best of rounds), block_share (% of the block's time), allocs (operator new per block
// on the calling thread, first blocks included).
// The editor of the circuit the demo session saved (build/demo-circuit.bin, or CORVANE_DEMO_CHUNK;
// tools/demo.sh makes it), open at 800 x 600 in a window of the bench's own on the display
// (xvfb-run): a full paint of the view into the window's off-screen image, a full paint copied to
// the X server, and one idle pump with nothing to redraw (counter frame_ns, best of rounds).
// tools/bench-table.sh turns the run into the README's table.

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BareLuaGain.h"
#include "bench/support/BestOfRounds.h"
#include "bench/support/EditorHost.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "plugin/CorvaneWrapper.h"
#include "plugin/instance/CorvaneEditor.h"
#include "plugin/instance/CorvanePlug.h"
#include "tests/processing/AllocationCounter.h"
#include "tools/demo/DemoCircuit.h"
#include "tools/host/HostedPlugin.h"
#include "vardun/com/threads/Stopwatch.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/components/windows/x11/X11BufferedDraw.h"

namespace {

using Plug = corvane::plugin::CorvaneWrapper<2, 0, 0>;
using corvane::demo::SessionCircuit;

constexpr int kBlock = 512;
constexpr double kBlockNs = 1e9 * kBlock / 44100.0;
const std::string kEq = "/usr/lib/vst/3BandEQ-vst.so";
const std::string kGain = std::string(CORVANE_DIST_DIR) + "/scripts/gain.lua";

std::vector<std::uint8_t> chunkOf(const SessionCircuit& circuit)
{
    Plug plug(&corvane::bench::versionOnlyHost);
    plug.open();
    plug.setSampleRate(44100.0f);
    plug.setBlockSize(kBlock);
    corvane::demo::buildSessionCircuit(plug, circuit);
    void* data = nullptr;
    const auto size = static_cast<kel::processing::CorvanePlug&>(plug).getChunk(&data);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return {bytes, bytes + size};
}

/// A 440 Hz sine at 0.5 on both channels, a block of it.
struct Signal {
    std::vector<float> left = std::vector<float>(kBlock), right = std::vector<float>(kBlock);
    std::vector<float> outLeft = std::vector<float>(kBlock), outRight = std::vector<float>(kBlock);
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    Signal()
    {
        for (int i = 0; i < kBlock; ++i)
            left[std::size_t(i)] = right[std::size_t(i)] = float(0.5 * std::sin(2.0 * M_PI * 440.0 * i / 44100.0));
    }
};

void report(benchmark::State& state, double ns, long allocations, long blocks)
{
    state.counters["block_ns"] = ns;
    state.counters["block_share"] = 100.0 * ns / kBlockNs;
    if (corvane::test::AllocationScope::available())
        state.counters["allocs"] = double(allocations) / double(blocks);
}

/// Runs `process` per block under the benchmark loop, counting this thread's allocations from the
/// very first block, then times it as the best of several rounds.
template <class Process>
void blocks(benchmark::State& state, Process process)
{
    long allocations = 0;
    long count = 0;
    for (auto _ : state) {
        corvane::test::AllocationScope scope;
        process();
        allocations += scope.count();
        ++count;
    }
    report(state, corvane::bench::nsPerCall(process, 2000), allocations, count);
}

void corvaneBlocks(benchmark::State& state, const SessionCircuit& circuit, bool bridged)
{
    if (!std::filesystem::exists(kEq)) {
        state.SkipWithError("3BandEQ-vst.so is not installed (dpf-plugins-vst)");
        return;
    }
    unsetenv("CORVANE_BRIDGE_MODULES");
    std::unique_ptr<corvane::host::HostedPlugin> corvane;
    try {
        // The chunk names the plug-in's file; where it runs is decided when corvane.so reads it.
        const auto chunk = chunkOf(circuit);
        if (bridged)
            setenv("CORVANE_BRIDGE_MODULES", kEq.c_str(), 1);
        corvane = corvane::host::HostedPlugin::load(std::string(CORVANE_DIST_DIR) + "/corvane.so");
        corvane->open();
        corvane->setSampleRate(44100.0f);
        corvane->setBlockSize(kBlock);
        if (corvane->setChunk(chunk) == 0)
            throw std::runtime_error("corvane.so refused the circuit");
        corvane->setParameter(0, 0.5f);
        corvane->setParameter(1, 0.75f);
        corvane->setActive(true);
    } catch (const std::exception& e) {
        unsetenv("CORVANE_BRIDGE_MODULES");
        state.SkipWithError(e.what());
        return;
    }
    Signal signal;
    blocks(state, [&] {
        corvane->process(signal.inputs, signal.outputs, kBlock);
        benchmark::DoNotOptimize(signal.outLeft[0]);
    });
    corvane->setActive(false);
    corvane.reset();
    unsetenv("CORVANE_BRIDGE_MODULES");
}

void wholeCircuit(benchmark::State& state)
{
    corvaneBlocks(state, SessionCircuit{{kEq, kGain, "internal.Volume", "internal.Pan"}, 1, "gain", 3, "Pan"}, false);
}
BENCHMARK(wholeCircuit)->Iterations(3000);

void eqNode(benchmark::State& state) { corvaneBlocks(state, SessionCircuit{{kEq}, -1, "", -1, ""}, false); }
BENCHMARK(eqNode)->Iterations(3000);

void scriptNode(benchmark::State& state) { corvaneBlocks(state, SessionCircuit{{kGain}, 0, "gain", -1, ""}, false); }
BENCHMARK(scriptNode)->Iterations(3000);

void volumePan(benchmark::State& state)
{
    corvaneBlocks(state, SessionCircuit{{"internal.Volume", "internal.Pan"}, -1, "", 1, "Pan"}, false);
}
BENCHMARK(volumePan)->Iterations(3000);

void eqNodeBridged(benchmark::State& state) { corvaneBlocks(state, SessionCircuit{{kEq}, -1, "", -1, ""}, true); }
BENCHMARK(eqNodeBridged)->Iterations(3000);

void eqAlone(benchmark::State& state)
{
    std::unique_ptr<corvane::host::HostedPlugin> eq;
    try {
        eq = corvane::host::HostedPlugin::load(kEq);
        eq->open();
        eq->setSampleRate(44100.0f);
        eq->setBlockSize(kBlock);
        eq->setActive(true);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Signal signal;
    blocks(state, [&] {
        eq->process(signal.inputs, signal.outputs, kBlock);
        benchmark::DoNotOptimize(signal.outLeft[0]);
    });
}
BENCHMARK(eqAlone)->Iterations(3000);

void bareLuaLoop(benchmark::State& state)
{
    Signal signal;
    corvane::bench::BareLuaGain bare(signal.left.data(), signal.right.data(), signal.outLeft.data(),
                                     signal.outRight.data(), kBlock);
    blocks(state, [&] {
        bare.process();
        benchmark::DoNotOptimize(signal.outLeft[0]);
    });
}
BENCHMARK(bareLuaLoop)->Iterations(3000);

// ---- the demo view ------------------------------------------------------------------------

namespace vtc = vardun::tavik::components;

std::string demoChunkPath()
{
    if (const char* path = std::getenv("CORVANE_DEMO_CHUNK"))
        return path;
    return (std::filesystem::path(CORVANE_DIST_DIR) / ".." / ".." / "demo-circuit.bin").lexically_normal().string();
}

/// An instance of the effect build holding the demo session's circuit, its editor open in an
/// 800 x 600 parent window on the display and painted once.
struct DemoView {
    std::unique_ptr<corvane::bench::EditorHost> host;
    kel::gui::components::CorvaneEditor* editor = nullptr;
    vtc::Window::Ptr window;
    std::string problem;

    DemoView()
    {
        std::ifstream in(demoChunkPath(), std::ios::binary);
        if (!in) {
            problem = demoChunkPath() + " is missing: tools/demo.sh saves it";
            return;
        }
        std::vector<char> chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        host = std::make_unique<corvane::bench::EditorHost>();
        if (host->display == nullptr) {
            problem = "no display (run under xvfb-run)";
            return;
        }
        host->instance->setSampleRate(44100.0f);
        host->instance->setBlockSize(kBlock);
        if (host->instance->setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), false) == 0) {
            problem = "the demo circuit was refused";
            return;
        }
        if (!host->openEditor()) {
            problem = "the editor did not open";
            return;
        }
        editor = host->editor;
        const auto view = editor->getMainView();
        window = view ? std::dynamic_pointer_cast<vtc::Window>(view->getRoot()) : nullptr;
        if (!window) {
            problem = "the editor shows no view";
            return;
        }
        // The first paints, the start-up script and the images loaded.
        vardun::com::Stopwatch waited;
        while (waited.elapsedNanoseconds() < 1'000'000'000)
            editor->idle();
    }
    ~DemoView() { window.reset(); }
};

void frames(benchmark::State& state, const std::function<void()>& frame)
{
    for (auto _ : state)
        frame();
    state.counters["frame_ns"] = corvane::bench::nsPerCall(frame, 20);
}

void demoViewPaintOffscreen(benchmark::State& state)
{
    DemoView demo;
    if (!demo.problem.empty()) {
        state.SkipWithError(demo.problem.c_str());
        return;
    }
    vtc::X11BufferedDraw buffer;
    frames(state, [&] {
        // A new image and the whole tree drawn into it, as at the first open or a resize.
        buffer.attachRoot(demo.window->getRootPane());
        buffer.update();
        benchmark::DoNotOptimize(buffer.getBuffer().get());
    });
    buffer.releaseRoot();
}
BENCHMARK(demoViewPaintOffscreen)->Unit(benchmark::kMillisecond);

void demoViewPaintToDisplay(benchmark::State& state)
{
    DemoView demo;
    if (!demo.problem.empty()) {
        state.SkipWithError(demo.problem.c_str());
        return;
    }
    frames(state, [&] {
        // Everything dirty and the whole window to be painted: every component drawn, every pixel
        // copied to the X server, and the server done with it.
        demo.window->getRootPane()->redraw();
        demo.window->getWindowImpl()->invalidate(vardun::tavik::Rectangle());
        demo.editor->idle();
        XSync(demo.host->display, False);
    });
}
BENCHMARK(demoViewPaintToDisplay)->Unit(benchmark::kMillisecond);

void demoViewIdlePump(benchmark::State& state)
{
    DemoView demo;
    if (!demo.problem.empty()) {
        state.SkipWithError(demo.problem.c_str());
        return;
    }
    frames(state, [&] { demo.editor->idle(); });
}
BENCHMARK(demoViewIdlePump)->Unit(benchmark::kMicrosecond);

}  // namespace
