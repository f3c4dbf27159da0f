// The cost of one host block through the plug-in object and its graph, for chains and parallel
// sets of pass-through adapters, and the cost of reordering a graph of 200 nodes.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "plugin/instance/CorvanePlug.h"
#include "processing/graph/Graph.h"
#include "processing/graph/GraphJanitor.h"
#include "processing/node/NOPNode.h"
#include "tests/support/DelayAdapter.h"
#include "tests/support/FakeHostInfo.h"

namespace {

/// The plug-in object's view of a host that answers nothing but its channel counts.
class BenchHost : public vardun::dsp::IHost {
public:
    void setInitialDelay(std::int32_t) override {}
    void setIO(std::int32_t, std::int32_t) override {}
    void automateParameter(std::int32_t) override {}
    // Clears the record before returning false, so a caller that ignores the result still reads
    // zeros rather than leftover values.
    bool getTimeInfo(std::int32_t, vardun::dsp::HostTimeInfo& record) override
    {
        record = {};
        return false;
    }
    bool sizeWindow(std::int32_t, std::int32_t) override { return false; }
    platform::vst2::AEffEditor* getEditor() override { return nullptr; }
    std::int32_t getNumInputs() override { return 2; }
    std::int32_t getNumOutputs() override { return 2; }
    std::int32_t getNumParameters() override { return 512; }
};

// Holds everything one run needs: the host, the plug-in object with its circuit already wired, and
// stereo buffers. The pointer arrays refer to this object's own vectors, so a copied Rig would
// still point at the source's samples.
struct Rig {
    Rig(int adapters, bool chain, int blockSize) : in(2, std::vector<float>(blockSize, 0.25f)), out(2, std::vector<float>(blockSize))
    {
        plug.setHost(&host);
        plug.open();
        plug.setSampleRate(48000.0f);
        plug.setBlockSize(blockSize);
        const auto& graph = plug.getGraph();
        auto janitor = graph->getJanitor();
        // In a chain this is the node that feeds the next adapter; in a parallel set it stays at
        // the start node and is not used.
        std::shared_ptr<processing::ProcessorNode> previous = graph->getStartNode();
        for (int i = 0; i < adapters; ++i) {
            auto adapter = corvane::test::DelayAdapter::create(plug.getHostInfo());
            janitor->addProcessAdapter(adapter);
            // With three adapters a chain becomes start, a0, a1, a2, end (four connections), while
            // a parallel set runs start, ak, end for each adapter (six connections).
            janitor->connect(chain ? previous : graph->getStartNode(), adapter->getInputNode(0));
            if (chain)
                previous = adapter->getOutputNode(0);
            else
                janitor->connect(adapter->getOutputNode(0), graph->getEndNode());
        }
        // The chain's tail is known only after the loop. With zero adapters this would join start
        // directly to end.
        if (chain)
            janitor->connect(previous, graph->getEndNode());
        // These stay valid because the vectors already have their final size and are not resized
        // later.
        inputs[0] = in[0].data();
        inputs[1] = in[1].data();
        outputs[0] = out[0].data();
        outputs[1] = out[1].data();
    }

    // Declared before the plug, so it is destroyed after it: the plug was handed this object's
    // address.
    BenchHost host;
    kel::processing::CorvanePlug plug;
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    float* inputs[2];
    float* outputs[2];
};

// The first benchmark argument is the adapter count, the second the block size in samples.
void processReplacing(benchmark::State& state, bool chain)
{
    const auto adapters = static_cast<int>(state.range(0));
    const auto blockSize = static_cast<int>(state.range(1));
    Rig rig(adapters, chain, blockSize);
    rig.plug.processReplacing(rig.inputs, rig.outputs, blockSize);  // first block sizes the adapters' own blocks
    for (auto _ : state) {
        rig.plug.processReplacing(rig.inputs, rig.outputs, blockSize);
        benchmark::DoNotOptimize(rig.out[0][0]);
    }
    // One iteration is one whole block, so the times for 64 and 512 samples are not per-sample
    // figures.
    state.SetLabel("ns per block");
}

void BM_ProcessReplacingChain(benchmark::State& state)
{
    processReplacing(state, true);
}
void BM_ProcessReplacingParallel(benchmark::State& state)
{
    processReplacing(state, false);
}

BENCHMARK(BM_ProcessReplacingChain)->ArgsProduct({{1, 16, 64}, {64, 512}});
BENCHMARK(BM_ProcessReplacingParallel)->ArgsProduct({{1, 16, 64}, {64, 512}});

// The graph is built once outside the timed loop and not rewired inside it, so each iteration
// reorders the same connections.
void BM_Reorder200Nodes(benchmark::State& state)
{
    auto host = std::make_shared<corvane::test::FakeHostInfo>(48000.0f, 512);
    auto graph = processing::Graph::create(host, 1, 1);
    auto janitor = graph->getJanitor();
    std::shared_ptr<processing::ProcessorNode> previous = graph->getStartNode();
    for (int i = 0; i < 200; ++i) {
        auto node = processing::makeObject<processing::NOPNode>("node");
        janitor->addNode(node);
        // A chain with a side branch every tenth node, so the walk meets joins as well.
        janitor->connect(i % 10 == 9 ? graph->getStartNode() : previous, node);
        previous = node;
    }
    janitor->connect(previous, graph->getEndNode());
    for (auto _ : state)
        graph->reorder();
}
BENCHMARK(BM_Reorder200Nodes);

}  // namespace
