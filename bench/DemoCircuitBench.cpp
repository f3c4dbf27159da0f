// The demo session's circuit as a host runs it: input -> 3 Band EQ -> gain.lua -> Volume -> Pan ->
// output with two host knobs, in an instance of corvane.so of its own, per 512-sample block at
// 44.1 kHz (11.6 ms of sound). Beside it, each in an instance of its own: the EQ node alone, the
// script node alone, Volume + Pan, and the EQ node bridged (Corvane.bridge); and as yardsticks in
// the same run: 3BandEQ hosted directly and gain.lua's loop in a bare Lua state. Counters:
// block_ns (best of rounds), block_share (% of the block's time), allocs (operator new per block
// on the calling thread, first blocks included). tools/bench-table.sh turns the run into the
// README's table.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BareLuaGain.h"
#include "bench/BestOfRounds.h"
#include "plugin/CorvaneWrapper.h"
#include "processing/CorvanePlug.h"
#include "tests/processing/AllocationCounter.h"
#include "tools/demo/DemoCircuit.h"
#include "tools/host/HostedPlugin.h"

namespace {

using Plug = corvane::plugin::CorvaneWrapper<2, 0, 0>;
using corvane::demo::SessionCircuit;

constexpr int kBlock = 512;
constexpr double kBlockNs = 1e9 * kBlock / 44100.0;
const std::string kEq = "/usr/lib/vst/3BandEQ-vst.so";
const std::string kGain = std::string(CORVANE_DIST_DIR) + "/scripts/gain.lua";

std::intptr_t silentHost(platform::vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == platform::vst2::audioMasterVersion ? 2400 : 0;
}

std::vector<std::uint8_t> chunkOf(const SessionCircuit& circuit)
{
    Plug plug(&silentHost);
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
    corvane::bench::BareLuaGain bare(signal.left.data(), signal.right.data(), kBlock);
    blocks(state, [&] {
        bare.process();
        benchmark::DoNotOptimize(signal.left[0]);
    });
}
BENCHMARK(bareLuaLoop)->Iterations(3000);

}  // namespace
