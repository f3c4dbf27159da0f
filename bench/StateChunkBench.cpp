// getChunk and setChunk of a circuit of 200 volume processors joined by 300 audio connections: a
// chain from the input to the output and 99 skips over one processor. Reports the chunk size.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "processing/CorvanePlug.h"
#include "processing/IProcessor.h"
#include "processing/ModelController.h"
#include "vardun/com/DialogBackend.h"
#include "vardun/dsp/StdPluginTraits.h"
#include "vardun/dsp/vst/CanDoTags.h"
#include "vardun/dsp/vst/StdConstructPlolicy.h"
#include "vardun/dsp/vst/VST2xPluginWrapper.h"

namespace {

using Plug = vardun::dsp::vst::VST2xPluginWrapper<
    kel::processing::CorvanePlug, 0x5F6B656C, vardun::dsp::StdPluginTraits<2, 2, 0, 512>, vardun::dsp::vst::NoEditorPolicy,
    vardun::dsp::vst::StdConstructPlolicy, vardun::dsp::vst::CanDoList<>>;

// With 200 processors the circuit gets 1 + 199 + 1 chain connections and 99 skips, 300 in total.
constexpr int kProcessors = 200;

// Answers the version query with 2400 and every other opcode with 0. It never touches the effect
// pointer, so it does not matter how far the plug's construction has come when it is called.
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

// Builds the circuit in a new plug and sets `connections` to the number of links the controller
// accepted. A refused link is not an error here; it shows as a reported count below 300.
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
    // Stops at i = 198, which joins processor 198 to 199, the last one.
    for (int i = 0; i + 1 < kProcessors; ++i)
        connect(volumes[i]->getOutput(0), volumes[i + 1]->getInput(0));
    connect(volumes.back()->getOutput(0), controller->getExit(0));
    // Joins processor i to i + 2, from 0 to 2 up to 98 to 100. Each of these inputs already has
    // its chain connection, so it ends up with two.
    for (int i = 0; i < 99; ++i)
        connect(volumes[i]->getOutput(0), volumes[i + 2]->getInput(0));
    return plug;
}

// Copies the bytes by their explicit size, so zero bytes inside the chunk survive. The copy also
// lets the caller destroy the plug before using the chunk, as BM_SetChunk does.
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
        // The source plug lives only in this block: it is gone before the target plug is made, and
        // only its chunk and connection count remain.
        auto source = makeCircuit(connections);
        chunk = chunkOf(*source);
    }
    auto plug = makePlug();
    kel::processing::CorvanePlug& object = *plug;
    // The same plug takes the chunk every time. The first call meets a plug without processors
    // added here; later calls meet one that has already been given this circuit.
    for (auto _ : state)
        benchmark::DoNotOptimize(object.setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), 3));
    state.counters["chunk_bytes"] = static_cast<double>(chunk.size());
    // Counted while the source was built, not in the plug that loaded the chunk.
    state.counters["connections"] = connections;
}

BENCHMARK(BM_GetChunk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetChunk)->Unit(benchmark::kMillisecond);

}  // namespace
