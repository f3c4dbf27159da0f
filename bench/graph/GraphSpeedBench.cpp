// What the graph costs over the arithmetic it runs: chains and parallel sets of 1, 16 and 64 real
// Volume processors at fixed gains, built through the model controller and run through
// processReplacing of the real plug-in object, against the fastest plain loops doing the same gains
// in the same process: one pass per processor (per_pass_ns) and one loop over all processors
// (fused_ns). The three are timed in interleaved rounds; each figure is the median of the rounds
// (q1, q3: its quartiles), over_ns the median of the graph's excess over per pass round by round,
// ratio = graph / per pass. allocs_per_block counts the heap allocations of the audio thread in the
// timed blocks.
//
// Then what a block costs per processor as the circuit grows: N mixed built-ins (the eight kinds
// with audio pins, as StateChunkBench loads them) chained from the input to the output, every
// fourth one's first parameter fed from a host parameter (ns_per_processor is flat when a block's
// cost is linear in the circuit), and the growth from 100 to 1,600 as a ratio inside one run.
//
// Then how building scales: N Volumes created and chained through the model controller, one
// transaction per call and in one batch, and setChunk of a chained circuit of N Volumes
// (ns_per_processor shows whether it grows linearly).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/InterleavedRounds.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/dspTools/GainLoops.h"
#include "processing/graph/Graph.h"
#include "processing/model/IConnection.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelController.h"
#include "processing/model/ProcessorAdapter.h"
#include "processing/parameter/Parameter.h"
#include "tests/processing/AllocationCounter.h"
#include "vardun/com/dialogs/DialogBackend.h"
#include "vardun/dsp/StdPluginTraits.h"
#include "vardun/dsp/vst/CanDoTags.h"
#include "vardun/dsp/vst/StdConstructPlolicy.h"
#include "vardun/dsp/vst/VST2xPluginWrapper.h"

namespace {

using Plug = vardun::dsp::vst::VST2xPluginWrapper<
    kel::processing::CorvanePlug, 0x5F6B656C, vardun::dsp::StdPluginTraits<2, 2, 0, 512>, vardun::dsp::vst::NoEditorPolicy,
    vardun::dsp::vst::StdConstructPlolicy, vardun::dsp::vst::CanDoList<>>;
using Processors = std::vector<std::shared_ptr<kel::processing::IProcessor>>;

constexpr const char* kVolume = "kel.processing.internal.Volume";

std::intptr_t silentHost(platform::vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == platform::vst2::audioMasterVersion ? 2400 : 0;
}

std::unique_ptr<Plug> makePlug(int blockSize)
{
    auto plug = std::make_unique<Plug>(&silentHost);
    plug->open();
    plug->setSampleRate(48000.0f);
    plug->setBlockSize(blockSize);
    return plug;
}

/// Gains near 1 so that a chain of 64 neither dies away nor grows.
std::vector<float> gainsFor(int count, bool chain)
{
    std::vector<float> gains;
    for (int k = 0; k < count; ++k)
        gains.push_back(chain ? (k % 2 == 0 ? 1.001f : 0.999f) : 1.0f / static_cast<float>(count) + 0.001f * static_cast<float>(k % 3));
    return gains;
}

/// N Volumes as a chain from the input to the output, or each between the input and the output.
Processors buildCircuit(kel::processing::ModelController& controller, int count, bool chain)
{
    Processors volumes;
    for (int k = 0; k < count; ++k)
        volumes.push_back(controller.createProcessor(kVolume, !chain));
    if (chain) {
        controller.connectNodes(controller.getEntry(0), volumes.front()->getInput(0));
        for (int k = 0; k + 1 < count; ++k)
            controller.connectNodes(volumes[static_cast<std::size_t>(k)]->getOutput(0),
                                    volumes[static_cast<std::size_t>(k) + 1]->getInput(0));
        controller.connectNodes(volumes.back()->getOutput(0), controller.getExit(0));
    } else {
        for (const auto& volume : volumes)
            controller.connectNodes(controller.getEntry(0), volume->getInput(0));
    }
    return volumes;
}

void setGain(const std::shared_ptr<kel::processing::IProcessor>& processor, float gain)
{
    auto adapter = std::dynamic_pointer_cast<kel::processing::ProcessorAdapter>(processor);
    auto volume = std::dynamic_pointer_cast<processing::Volume>(adapter->getProcessor());
    volume->getParameter(0)->setValue(gain);
}

struct Buffers {
    explicit Buffers(int blockSize)
        : in(2, std::vector<float>(static_cast<std::size_t>(blockSize))),
          out(2, std::vector<float>(static_cast<std::size_t>(blockSize)))
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                in[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = 0.25f * static_cast<float>((i % 7) - 3);
        inputs[0] = in[0].data();
        inputs[1] = in[1].data();
        outputs[0] = out[0].data();
        outputs[1] = out[1].data();
    }
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    float* inputs[2];
    float* outputs[2];
};

// --- The bare loops ------------------------------------------------------------------------------
// Each the fastest plain code of its kind, so that the graph's figures against them are upper bounds
// of what it adds. Per pass: one pass over the block per processor, as one Volume after another
// runs (the first reads the input and writes the output, the rest scale the output in place; in
// parallel, the rest add onto it). Fused: one loop over all processors for each run of samples, the
// run held in registers. Every buffer is declared not to overlap another; the loops have a fixed
// inner count, since at our optimisation level only such loops are vectorised.

/// Chain: out = g0 × in, then out *= gk. Parallel: out = g0 × in, then out += gk × in.
void perPass(const float* __restrict inL, const float* __restrict inR, float* __restrict outL, float* __restrict outR,
             const std::vector<float>& gains, int n, bool chain)
{
    processing::gainLoops::writeScaled(outL, outR, inL, inR, gains.front(), n);
    const std::size_t count = gains.size();
    if (chain) {
        for (std::size_t k = 1; k < count; ++k)
            processing::gainLoops::scale(outL, outR, gains[k], n);
    } else {
        for (std::size_t k = 1; k < count; ++k)
            processing::gainLoops::addScaled(outL, outR, inL, inR, gains[k], n);
    }
}

// A run is eight vectors of four samples: enough independent products to hide a multiply's
// latency, few enough to stay in registers while every gain is applied to them.
using Lanes = float __attribute__((vector_size(16)));
constexpr int kVectors = 8;
constexpr int kRun = 4 * kVectors;

/// Every gain applied to a run of samples before the next run (block sizes are multiples of kRun).
void fusedChain(const float* __restrict in, float* __restrict out, const float* __restrict gains, std::size_t count,
                int n)
{
    for (int i = 0; i < n; i += kRun) {
        Lanes v[kVectors];
#pragma GCC unroll 8
        for (int j = 0; j < kVectors; ++j)
            std::memcpy(&v[j], in + i + 4 * j, sizeof(Lanes));
        for (std::size_t k = 0; k < count; ++k) {
            const float g = gains[k];
#pragma GCC unroll 8
            for (int j = 0; j < kVectors; ++j)
                v[j] *= g;
        }
#pragma GCC unroll 8
        for (int j = 0; j < kVectors; ++j)
            std::memcpy(out + i + 4 * j, &v[j], sizeof(Lanes));
    }
}

void fusedParallel(const float* __restrict in, float* __restrict out, const float* __restrict gains, std::size_t count,
                   int n)
{
    for (int i = 0; i < n; i += kRun) {
        Lanes x[kVectors];
        Lanes v[kVectors];
#pragma GCC unroll 8
        for (int j = 0; j < kVectors; ++j) {
            std::memcpy(&x[j], in + i + 4 * j, sizeof(Lanes));
            v[j] = gains[0] * x[j];
        }
        for (std::size_t k = 1; k < count; ++k) {
            const float g = gains[k];
#pragma GCC unroll 8
            for (int j = 0; j < kVectors; ++j)
                v[j] += g * x[j];
        }
#pragma GCC unroll 8
        for (int j = 0; j < kVectors; ++j)
            std::memcpy(out + i + 4 * j, &v[j], sizeof(Lanes));
    }
}

void fused(const float* __restrict inL, const float* __restrict inR, float* __restrict outL, float* __restrict outR,
           const std::vector<float>& gains, int n, bool chain)
{
    if (chain) {
        fusedChain(inL, outL, gains.data(), gains.size(), n);
        fusedChain(inR, outR, gains.data(), gains.size(), n);
    } else {
        fusedParallel(inL, outL, gains.data(), gains.size(), n);
        fusedParallel(inR, outR, gains.data(), gains.size(), n);
    }
}

// --- The graph against the bare loops ----------------------------------------------------------------

/// A second of blocks first, past every fade, so the gains are fixed while timed; then the
/// benchmark's blocks. Answers the audio thread's heap allocations per timed block.
double timedBlocks(benchmark::State& state, kel::processing::CorvanePlug& object, Buffers& b, int blockSize)
{
    for (int i = 0; i < 48000 / blockSize; ++i)
        object.processReplacing(b.inputs, b.outputs, blockSize);
    long blocks = 0;
    long allocations = 0;
    for (auto _ : state) {
        corvane::test::AllocationScope scope;
        object.processReplacing(b.inputs, b.outputs, blockSize);
        allocations += scope.count();
        benchmark::DoNotOptimize(b.out[0][0]);
        ++blocks;
    }
    return static_cast<double>(allocations) / static_cast<double>(std::max(blocks, 1L));
}

void graphAgainstLoops(benchmark::State& state, bool chain)
{
    const auto count = static_cast<int>(state.range(0));
    const auto blockSize = static_cast<int>(state.range(1));
    auto plug = makePlug(blockSize);
    kel::processing::CorvanePlug& object = *plug;
    const auto gains = gainsFor(count, chain);
    {
        auto batch = plug->getModelController()->beginBatch();
        auto volumes = buildCircuit(*plug->getModelController(), count, chain);
        for (int k = 0; k < count; ++k)
            setGain(volumes[static_cast<std::size_t>(k)], gains[static_cast<std::size_t>(k)]);
    }
    Buffers b(blockSize);
    const double allocationsPerBlock = timedBlocks(state, object, b, blockSize);

    // The three are timed in the same rounds (interleaved, the order turning), each figure the
    // median of the rounds with its quartiles, over_ns the graph's excess in each round.
    std::vector<float> left(static_cast<std::size_t>(blockSize)), right(static_cast<std::size_t>(blockSize));
    const long calls = std::max(50L, static_cast<long>(1e6 / (static_cast<double>(count) * blockSize)));
    auto graph = [&] { object.processReplacing(b.inputs, b.outputs, blockSize); };
    auto pass = [&] { perPass(b.inputs[0], b.inputs[1], left.data(), right.data(), gains, blockSize, chain); };
    auto fusedLoop = [&] { fused(b.inputs[0], b.inputs[1], left.data(), right.data(), gains, blockSize, chain); };
    const auto times = corvane::bench::interleavedRounds(101, calls, graph, pass, fusedLoop);
    const auto graphNs = corvane::bench::spreadOf(times[0]);
    const auto passNs = corvane::bench::spreadOf(times[1]);
    const auto fusedNs = corvane::bench::spreadOf(times[2]);
    const auto over = corvane::bench::spreadOf(corvane::bench::differences(times[0], times[1]));
    state.counters["graph_ns"] = graphNs.median;
    state.counters["per_pass_ns"] = passNs.median;
    state.counters["fused_ns"] = fusedNs.median;
    state.counters["graph_q1"] = graphNs.low;
    state.counters["graph_q3"] = graphNs.high;
    state.counters["per_pass_q1"] = passNs.low;
    state.counters["per_pass_q3"] = passNs.high;
    state.counters["ratio"] = graphNs.median / passNs.median;
    state.counters["over_ns"] = over.median;
    state.counters["over_q1"] = over.low;
    state.counters["over_q3"] = over.high;
    state.counters["allocs_per_block"] = allocationsPerBlock;
}

void BM_GraphChain(benchmark::State& state)
{
    graphAgainstLoops(state, true);
}
void BM_GraphParallel(benchmark::State& state)
{
    graphAgainstLoops(state, false);
}

BENCHMARK(BM_GraphChain)->ArgsProduct({{1, 16, 64}, {64, 512}});
BENCHMARK(BM_GraphParallel)->ArgsProduct({{1, 16, 64}, {64, 512}});

// --- Cost per processor with the circuit's size -------------------------------------------------

constexpr const char* kMixedBuiltins[] = {
    "kel.processing.internal.Volume",      "kel.processing.internal.Pan",       "kel.processing.internal.InputSwitch",
    "kel.processing.internal.OutputSwitch", "kel.processing.internal.InputStep", "kel.processing.internal.OutputStep",
    "kel.processing.internal.ADSRTrigger",  "kel.processing.internal.PeakTracker",
};

using Knobs = std::vector<std::shared_ptr<kel::processing::IConnection>>;

/// N mixed built-ins chained from the input to the output, every fourth one's first parameter fed
/// from a host parameter. A parameter connection lives as long as its model object: the caller
/// keeps them (the returned list).
Knobs buildMixed(kel::processing::ModelController& controller, int count)
{
    Knobs knobs;
    {
        auto batch = controller.beginBatch();
        std::shared_ptr<kel::processing::INode> previous = controller.getEntry(0);
        for (int i = 0; i < count; ++i) {
            auto processor = controller.createProcessor(kMixedBuiltins[i % std::size(kMixedBuiltins)], false);
            controller.connectNodes(previous, processor->getInput(0));
            previous = processor->getOutput(0);
            if (i % 4 == 0) {
                kel::processing::ModelObject::ParameterList parameters;
                processor->getParameters("*", parameters);
                if (!parameters.empty())
                    knobs.push_back(controller.connectParameters(
                        controller.getHostParameter(static_cast<std::uint32_t>(i / 4 % 512)), parameters.front()));
            }
        }
        controller.connectNodes(previous, controller.getExit(0));
    }
    return knobs;
}

void BM_MixedBuiltinsBlock(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    const auto blockSize = static_cast<int>(state.range(1));
    auto plug = makePlug(blockSize);
    kel::processing::CorvanePlug& object = *plug;
    const Knobs knobs = buildMixed(*plug->getModelController(), count);
    Buffers b(blockSize);
    const double allocationsPerBlock = timedBlocks(state, object, b, blockSize);
    const long calls = std::max(100L, static_cast<long>(2e7 / (static_cast<double>(count) * blockSize)));
    auto block = [&] { object.processReplacing(b.inputs, b.outputs, blockSize); };
    const auto graphNs = corvane::bench::spreadOf(corvane::bench::interleavedRounds(15, calls, block)[0]);
    state.counters["graph_ns"] = graphNs.median;
    state.counters["ns_per_processor"] = graphNs.median / count;
    state.counters["per_processor_q1"] = graphNs.low / count;
    state.counters["per_processor_q3"] = graphNs.high / count;
    state.counters["knobs"] = static_cast<double>(knobs.size());
    state.counters["allocs_per_block"] = allocationsPerBlock;
}

BENCHMARK(BM_MixedBuiltinsBlock)->ArgsProduct({{100, 400, 800, 1600}, {64, 512}});

// The growth itself as a ratio inside one run: circuits of 100 and of 1,600 mixed built-ins, each in
// its own plug-in object, timed in the same interleaved rounds (about the same time each), growth =
// the large one's cost per processor over the small one's, round by round; its median with the
// quartiles. A machine whose speed or load changes between two rows moves both alike here.
void BM_MixedBuiltinsGrowth(benchmark::State& state)
{
    constexpr int kSmall = 100;
    constexpr int kLarge = 1600;
    const auto blockSize = static_cast<int>(state.range(0));
    auto small = makePlug(blockSize);
    auto large = makePlug(blockSize);
    const Knobs smallKnobs = buildMixed(*small->getModelController(), kSmall);
    const Knobs largeKnobs = buildMixed(*large->getModelController(), kLarge);
    kel::processing::CorvanePlug& smallObject = *small;
    kel::processing::CorvanePlug& largeObject = *large;
    Buffers b(blockSize);
    for (int i = 0; i < 48000 / blockSize; ++i)
        smallObject.processReplacing(b.inputs, b.outputs, blockSize);
    const double allocationsPerBlock = timedBlocks(state, largeObject, b, blockSize);
    const long largeCalls = std::max(20L, static_cast<long>(2e7 / (static_cast<double>(kLarge) * blockSize)));
    const long smallCalls = largeCalls * (kLarge / kSmall);
    auto smallBlock = [&] { smallObject.processReplacing(b.inputs, b.outputs, blockSize); };
    auto largeBlock = [&] { largeObject.processReplacing(b.inputs, b.outputs, blockSize); };
    // The small circuit gets 16 times the large one's calls, so the rounds are written out here,
    // the order turning each round, as interleavedRounds turns it.
    std::vector<double> smallNs, largeNs, growth;
    for (int round = -1; round < 21; ++round) {
        const bool smallFirst = round % 2 == 0;
        double s = 0.0, l = 0.0;
        if (smallFirst)
            s = corvane::bench::timeCalls(smallBlock, smallCalls) / kSmall;
        l = corvane::bench::timeCalls(largeBlock, largeCalls) / kLarge;
        if (!smallFirst)
            s = corvane::bench::timeCalls(smallBlock, smallCalls) / kSmall;
        if (round < 0)
            continue;  // warm-up
        smallNs.push_back(s);
        largeNs.push_back(l);
        growth.push_back(l / s);
    }
    const auto smallSpread = corvane::bench::spreadOf(smallNs);
    const auto largeSpread = corvane::bench::spreadOf(largeNs);
    const auto growthSpread = corvane::bench::spreadOf(growth);
    state.counters["small_ns_per_processor"] = smallSpread.median;
    state.counters["large_ns_per_processor"] = largeSpread.median;
    state.counters["growth"] = growthSpread.median;
    state.counters["growth_q1"] = growthSpread.low;
    state.counters["growth_q3"] = growthSpread.high;
    state.counters["allocs_per_block"] = allocationsPerBlock;
}

BENCHMARK(BM_MixedBuiltinsGrowth)->Arg(64)->Arg(512);

// --- Building ------------------------------------------------------------------------------------

void building(benchmark::State& state, bool batched)
{
    const auto count = static_cast<int>(state.range(0));
    double releaseNs = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto plug = makePlug(512);
        auto& controller = *plug->getModelController();
        state.ResumeTiming();
        {
            auto batch = batched ? controller.beginBatch() : nullptr;
            auto volumes = buildCircuit(controller, count, true);
            benchmark::DoNotOptimize(volumes.data());
            const auto start = std::chrono::steady_clock::now();
            batch.reset();
            releaseNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
            state.PauseTiming();
        }
        plug.reset();
        state.ResumeTiming();
    }
    // The batch's one reorder (and plan), as part of the time above.
    state.counters["release_ms"] = releaseNs * 1e-6 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["ns_per_processor"] = benchmark::Counter(static_cast<double>(count) * 1e-9,
                                                            benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

void BM_BuildThroughController(benchmark::State& state)
{
    building(state, false);
}
void BM_BuildThroughControllerBatched(benchmark::State& state)
{
    building(state, true);
}

BENCHMARK(BM_BuildThroughController)->Arg(50)->Arg(256)->Arg(512)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildThroughControllerBatched)->Arg(50)->Arg(256)->Arg(512)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_SetChunk(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    std::string chunk;
    {
        auto source = makePlug(512);
        auto batch = source->getModelController()->beginBatch();
        buildCircuit(*source->getModelController(), count, true);
        batch.reset();
        void* data = nullptr;
        const auto size = static_cast<kel::processing::CorvanePlug&>(*source).getChunk(&data);
        chunk.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
    }
    auto plug = makePlug(512);
    kel::processing::CorvanePlug& object = *plug;
    for (auto _ : state)
        benchmark::DoNotOptimize(object.setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), 3));
    state.counters["chunk_bytes"] = static_cast<double>(chunk.size());
    state.counters["ns_per_processor"] = benchmark::Counter(static_cast<double>(count) * 1e-9,
                                                            benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

BENCHMARK(BM_SetChunk)->Arg(128)->Arg(512)->Arg(800)->Unit(benchmark::kMillisecond);

}  // namespace
