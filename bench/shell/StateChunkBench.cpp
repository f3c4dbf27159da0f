// getChunk and setChunk of a circuit of 200 volume processors joined by 300 audio connections: a
// chain from the input to the output and 99 skips over one processor. Reports the chunk size.
//
// Then setChunk of N mixed built-ins (the eight kinds with audio pins, the frequency detector left
// out: each runs a worker thread), chained from the input to the output, every fourth one's first
// parameter fed from a host parameter: time per processor (flat when loading is linear) and the
// peak of what the program holds above what it held before the load: the heap, counted by this
// program's malloc family (every thread), and the graph's block memory. The same chunk of 800
// through corvane.so's effSetChunk, the module loaded and driven by our own host as a DAW does; there
// only the heap is seen (heap_peak_MB), as the module's block memory is its own.
//
// Last, the chunk tools/demo.sh saves (build/demo-circuit.bin) with one number near the end of its
// view-model map set to -1 (of the last 60 that are refused, the one that grows the process most),
// refused 400 times by corvane.so: the process's resident size after the first 50 refusals and after
// all 400.
//
// CORVANE_BENCH_MODULE names another build's corvane.so for the rows through the module.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin/instance/CorvanePlug.h"
#include "processing/base/BlockMemory.h"
#include "processing/graph/Graph.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelController.h"
#include "processing/model/ParameterAdapter.h"
#include "processing/model/ParameterConnection.h"
#include "tools/host/HostedPlugin.h"
#include "vardun/com/dialogs/DialogBackend.h"
#include "vardun/dsp/StdPluginTraits.h"
#include "vardun/dsp/vst/CanDoTags.h"
#include "vardun/dsp/vst/StdConstructPlolicy.h"
#include "vardun/dsp/vst/VST2xPluginWrapper.h"

// --- The heap in use, counted by the malloc family ------------------------------------------------

namespace {

std::atomic<long long> s_heapBytes{0};
std::atomic<long long> s_heapPeak{0};

/// What the program holds: the heap in use and the graph's pieces in the block memory (mapped
/// regions, which the malloc family does not see). The peak is taken at every heap allocation, of
/// which a load makes thousands between any two pieces.
long long heldBytes() noexcept
{
    return s_heapBytes.load(std::memory_order_relaxed) + static_cast<long long>(processing::BlockMemory::bytesInUse());
}

void grew(void* p) noexcept
{
    if (p == nullptr)
        return;
    s_heapBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    const long long now = heldBytes();
    long long peak = s_heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !s_heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void shrank(void* p) noexcept
{
    if (p != nullptr)
        s_heapBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
}

}  // namespace

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size)
{
    void* p = __libc_malloc(size);
    grew(p);
    return p;
}
void* calloc(std::size_t count, std::size_t size)
{
    void* p = __libc_calloc(count, size);
    grew(p);
    return p;
}
void* realloc(void* old, std::size_t size)
{
    shrank(old);
    void* p = __libc_realloc(old, size);
    grew(p != nullptr ? p : (size != 0 ? old : nullptr));
    return p;
}
void* memalign(std::size_t alignment, std::size_t size)
{
    void* p = __libc_memalign(alignment, size);
    grew(p);
    return p;
}
void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    void* p = memalign(alignment, size);
    if (p == nullptr)
        return 12;  // ENOMEM
    *out = p;
    return 0;
}
void free(void* p)
{
    shrank(p);
    __libc_free(p);
}
}
#endif

namespace {

using Plug = vardun::dsp::vst::VST2xPluginWrapper<
    kel::processing::CorvanePlug, 0x5F6B656C, vardun::dsp::StdPluginTraits<2, 2, 0, 512>, vardun::dsp::vst::NoEditorPolicy,
    vardun::dsp::vst::StdConstructPlolicy, vardun::dsp::vst::CanDoList<>>;

constexpr int kProcessors = 200;

std::intptr_t silentHost(platform::vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == platform::vst2::audioMasterVersion ? 2400 : 0;
}

std::unique_ptr<Plug> makePlug()
{
    auto plug = std::make_unique<Plug>(&silentHost);
    plug->open();
    plug->setSampleRate(48000.0f);
    plug->setBlockSize(512);
    return plug;
}

std::unique_ptr<Plug> makeCircuit(int& connections)
{
    auto plug = makePlug();
    auto controller = plug->getModelController();
    std::vector<std::shared_ptr<kel::processing::IProcessor>> volumes;
    for (int i = 0; i < kProcessors; ++i)
        volumes.push_back(controller->createProcessor("kel.processing.internal.Volume", false));
    connections = 0;
    const auto connect = [&](auto from, auto to) { connections += controller->connectNodes(from, to) ? 1 : 0; };
    connect(controller->getEntry(0), volumes.front()->getInput(0));
    for (int i = 0; i + 1 < kProcessors; ++i)
        connect(volumes[i]->getOutput(0), volumes[i + 1]->getInput(0));
    connect(volumes.back()->getOutput(0), controller->getExit(0));
    for (int i = 0; i < 99; ++i)
        connect(volumes[i]->getOutput(0), volumes[i + 2]->getInput(0));
    return plug;
}

std::string chunkOf(kel::processing::CorvanePlug& plug)
{
    void* data = nullptr;
    const auto size = plug.getChunk(&data);
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

void BM_GetChunk(benchmark::State& state)
{
    int connections = 0;
    auto plug = makeCircuit(connections);
    kel::processing::CorvanePlug& object = *plug;
    std::size_t size = 0;
    for (auto _ : state) {
        void* data = nullptr;
        size = static_cast<std::size_t>(object.getChunk(&data));
        benchmark::DoNotOptimize(data);
    }
    state.counters["chunk_bytes"] = static_cast<double>(size);
    state.counters["connections"] = connections;
}

void BM_SetChunk(benchmark::State& state)
{
    int connections = 0;
    std::string chunk;
    {
        auto source = makeCircuit(connections);
        chunk = chunkOf(*source);
    }
    auto plug = makePlug();
    kel::processing::CorvanePlug& object = *plug;
    for (auto _ : state)
        benchmark::DoNotOptimize(object.setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), 3));
    state.counters["chunk_bytes"] = static_cast<double>(chunk.size());
    state.counters["connections"] = connections;
}

BENCHMARK(BM_GetChunk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetChunk)->Unit(benchmark::kMillisecond);

// --- Mixed built-ins -----------------------------------------------------------------------------

constexpr const char* kBuiltins[] = {
    "kel.processing.internal.Volume",      "kel.processing.internal.Pan",        "kel.processing.internal.InputSwitch",
    "kel.processing.internal.OutputSwitch", "kel.processing.internal.InputStep",  "kel.processing.internal.OutputStep",
    "kel.processing.internal.ADSRTrigger",  "kel.processing.internal.PeakTracker",
};

/// Times setChunk of `chunk` into a new plug-in object per iteration; returns the heap's largest
/// peak above what was held before a load.
long long timedLoads(benchmark::State& state, const std::string& chunk)
{
    long long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto plug = makePlug();
        kel::processing::CorvanePlug& object = *plug;
        const long long before = heldBytes();
        s_heapPeak.store(before);
        state.ResumeTiming();
        benchmark::DoNotOptimize(object.setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), 3));
        state.PauseTiming();
        peak = std::max(peak, s_heapPeak.load() - before);
        plug.reset();
        state.ResumeTiming();
    }
    return peak;
}

std::string mixedChunk(int count)
{
    auto plug = makePlug();
    auto controller = plug->getModelController();
    {
        auto batch = controller->beginBatch();
        std::shared_ptr<kel::processing::INode> previous = controller->getEntry(0);
        for (int i = 0; i < count; ++i) {
            auto processor = controller->createProcessor(kBuiltins[i % std::size(kBuiltins)], false);
            controller->connectNodes(previous, processor->getInput(0));
            previous = processor->getOutput(0);
            if (i % 4 == 0) {
                kel::processing::ModelObject::ParameterList parameters;
                processor->getParameters("*", parameters);
                if (parameters.empty())
                    continue;
                // The returned model object is the connection's only owner: the graph's set of
                // parameter connections keeps it, and the chunk holds it from there.
                const auto knob = std::dynamic_pointer_cast<kel::processing::ParameterConnection>(
                    controller->connectParameters(controller->getHostParameter(static_cast<std::uint32_t>(i / 4 % 512)),
                                                  parameters.front()));
                if (!knob || !controller->getGraph()->getParameterConnections().insert(knob->getConnection()))
                    throw std::runtime_error("a host parameter cannot drive " + std::string(kBuiltins[i % std::size(kBuiltins)]));
            }
        }
        controller->connectNodes(previous, controller->getExit(0));
    }
    return chunkOf(*plug);
}

void BM_SetChunkMixedBuiltins(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    const std::string chunk = mixedChunk(count);
    const long long peak = timedLoads(state, chunk);
    state.counters["chunk_bytes"] = static_cast<double>(chunk.size());
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["ms_per_100"] = benchmark::Counter(static_cast<double>(count) / 100.0 * 1e-3,
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

BENCHMARK(BM_SetChunkMixedBuiltins)->Arg(100)->Arg(400)->Arg(800)->Arg(1600)->Unit(benchmark::kMillisecond);

// --- One processor with many parameters ------------------------------------------------------------

void BM_SetChunkMidiProcessors(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    std::string chunk;
    {
        auto source = makePlug();
        auto controller = source->getModelController();
        auto batch = controller->beginBatch();
        for (int i = 0; i < count; ++i)
            controller->createProcessor("kel.processing.internal.MidiProcessor", false);
        batch.reset();
        chunk = chunkOf(*source);
    }
    const long long peak = timedLoads(state, chunk);
    state.counters["peak_KB_per_processor"] = static_cast<double>(peak) / 1e3 / count;
    state.counters["us_per_processor"] = benchmark::Counter(static_cast<double>(count) * 1e-6,
                                                            benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

BENCHMARK(BM_SetChunkMidiProcessors)->Arg(16)->Unit(benchmark::kMillisecond);

// --- Through the module ------------------------------------------------------------------------

/// The build's corvane.so, or the module CORVANE_BENCH_MODULE names (another build's, to compare).
std::unique_ptr<corvane::host::HostedPlugin> startModule()
{
    const char* other = std::getenv("CORVANE_BENCH_MODULE");
    auto module = corvane::host::HostedPlugin::load(other != nullptr ? std::string(other)
                                                                     : std::string(CORVANE_DIST_DIR) + "/corvane.so");
    module->open();
    module->setSampleRate(48000.0f);
    module->setBlockSize(512);
    module->setActive(true);
    return module;
}

void BM_EffSetChunkMixedBuiltins(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    // Written before the module is loaded: this program and the module share Boost's type registry.
    const std::string text = mixedChunk(count);
    const std::vector<std::uint8_t> chunk(text.begin(), text.end());
    std::unique_ptr<corvane::host::HostedPlugin> keeper;  // keeps the module loaded between instances
    try {
        keeper = startModule();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    long long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto module = startModule();
        const long long before = s_heapBytes.load();
        s_heapPeak.store(before);
        state.ResumeTiming();
        const auto read = module->setChunk(chunk);
        state.PauseTiming();
        peak = std::max(peak, s_heapPeak.load() - before);
        if (read != static_cast<std::intptr_t>(chunk.size()))
            state.SkipWithError("corvane.so refused the chunk");
        module.reset();
        state.ResumeTiming();
    }
    state.counters["heap_peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["chunk_bytes"] = static_cast<double>(chunk.size());
}

BENCHMARK(BM_EffSetChunkMixedBuiltins)->Arg(800)->Unit(benchmark::kMillisecond);

long residentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

/// `chunk` with the number at [begin, end) set to -1.
std::vector<std::uint8_t> withMinusOne(const std::string& chunk, std::size_t begin, std::size_t end)
{
    std::string damaged = chunk;
    damaged.replace(begin, end - begin, "-1");
    return {damaged.begin(), damaged.end()};
}

void BM_RefusedDemoChunkResidentSize(benchmark::State& state)
{
    std::ifstream file(std::string(CORVANE_BUILD_DIR) + "/demo-circuit.bin", std::ios::binary);
    const std::string good{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The map follows the view text, the one string that holds an archive of its own.
    const std::string header = " 22 serialization::archive ";
    const auto nested = good.find(header, 1);
    if (good.empty() || nested == std::string::npos) {
        state.SkipWithError("no demo chunk with a view text: run tools/demo.sh first");
        return;
    }
    const auto lengthStart = good.rfind(' ', nested - 1) + 1;
    const auto mapStart = nested + 1 + std::stoul(good.substr(lengthStart, nested - lengthStart));
    std::unique_ptr<corvane::host::HostedPlugin> module;
    try {
        module = startModule();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    if (module->setChunk({good.begin(), good.end()}) == 0) {
        state.SkipWithError("corvane.so refused the demo chunk");
        return;
    }
    // Of the last 60 numbers of the map (searched from the end) whose -1 the module refuses, the
    // one that grows the process most over 10 refusals (the nearest to the end when none does).
    std::vector<std::uint8_t> damaged;
    long worst = -1;
    int candidates = 0;
    for (std::size_t end = good.size(); end > mapStart && candidates < 60;) {
        while (end > mapStart && !std::isdigit(static_cast<unsigned char>(good[end - 1])))
            --end;
        std::size_t begin = end;
        while (begin > mapStart && good[begin - 1] != ' ' && good[begin - 1] != '\n')
            --begin;
        auto candidate = withMinusOne(good, begin, end);
        end = begin;
        if (module->setChunk(candidate) != 0) {
            module->setChunk({good.begin(), good.end()});
            continue;
        }
        ++candidates;
        const long start = residentKilobytes();
        for (int i = 0; i < 10; ++i)
            module->setChunk(candidate);
        if (residentKilobytes() - start > worst) {
            worst = residentKilobytes() - start;
            damaged = std::move(candidate);
        }
    }
    if (damaged.empty()) {
        state.SkipWithError("no number of the map makes the chunk refused");
        return;
    }
    long after50 = 0, after400 = 0, before = 0;
    for (auto _ : state) {
        before = residentKilobytes();
        for (int i = 1; i <= 400; ++i) {
            if (module->setChunk(damaged) != 0)
                state.SkipWithError("the damaged chunk was taken");
            if (i == 50)
                after50 = residentKilobytes();
        }
        after400 = residentKilobytes();
    }
    state.counters["rss_before_MB"] = static_cast<double>(before) / 1024.0;
    state.counters["rss_after50_MB"] = static_cast<double>(after50) / 1024.0;
    state.counters["rss_after400_MB"] = static_cast<double>(after400) / 1024.0;
    state.counters["growth_50_to_400_MB"] = static_cast<double>(after400 - after50) / 1024.0;
}

BENCHMARK(BM_RefusedDemoChunkResidentSize)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
