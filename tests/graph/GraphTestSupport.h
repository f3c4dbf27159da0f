#pragma once
// Shared pieces of the graph tests: a host, nodes with a latency of their own, and a graph made
// the way the plug-in makes it.

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "processing/graph/Graph.h"
#include "processing/graph/GraphJanitor.h"
#include "processing/graph/GraphPlan.h"
#include "processing/node/Frames.h"
#include "processing/node/NOPNode.h"
#include "support/FakeHostInfo.h"

namespace corvane::test {

/// A pass-through node that claims a latency of its own.
class LatencyNode : public processing::NOPNode {
public:
    explicit LatencyNode(std::string name, int latency = 0) : NOPNode(std::move(name)), m_latency(latency) {}
    int processDelay() const override { return m_latency; }

    static std::shared_ptr<LatencyNode> create(const std::string& name, int latency = 0)
    {
        return processing::makeObject<LatencyNode>(name, latency);
    }

private:
    int m_latency;
};

struct GraphFixture {
    explicit GraphFixture(int inputs = 1, int outputs = 1, std::int32_t blockSize = 64)
        : host(std::make_shared<FakeHostInfo>(48000.0f, blockSize)),
          graph(processing::Graph::create(host, inputs, outputs))
    {
    }

    /// A node taken into the graph in its own transaction.
    std::shared_ptr<LatencyNode> add(const std::string& name, int latency = 0)
    {
        auto node = LatencyNode::create(name, latency);
        graph->getJanitor()->addNode(node);
        return node;
    }
    int connect(const std::shared_ptr<processing::ProcessorNode>& a, const std::shared_ptr<processing::ProcessorNode>& b)
    {
        return graph->getJanitor()->connect(a, b);
    }

    std::shared_ptr<FakeHostInfo> host;
    std::shared_ptr<processing::Graph> graph;
};

/// The block length runRamp runs.
constexpr int kRampBlock = 64;

/// Runs blocks of a ramp (left 1, 2, 3, ...; right the negative) and keeps the first output pair;
/// after every block no node may hold a block on its frame stack. `resolvedRun`: each block through
/// the plan's runResolvedFrom (the plan must run only resolved steps) instead of the graph's process.
inline std::vector<float> runRamp(processing::Graph& graph, int blocks, std::vector<float>* right = nullptr,
                                  bool resolvedRun = false)
{
    processing::Frames input;
    input.resize(kRampBlock);
    std::vector<float> left(kRampBlock), rightBlock(kRampBlock);
    float* outputs[2] = {left.data(), rightBlock.data()};
    std::vector<float> collected;
    int sample = 0;
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < kRampBlock; ++i) {
            input.channel(0)[i] = static_cast<float>(++sample);
            input.channel(1)[i] = -static_cast<float>(sample);
        }
        if (resolvedRun) {
            graph.getPlan()->runResolvedFrom(input, outputs, kRampBlock);
        } else {
            graph.pushInput(&input, kRampBlock, 0);
            graph.process(outputs, kRampBlock);
        }
        collected.insert(collected.end(), left.begin(), left.end());
        if (right)
            right->insert(right->end(), rightBlock.begin(), rightBlock.end());
        const auto& g = graph.getNodeGraph();
        for (auto [it, end] = boost::vertices(g); it != end; ++it) {
            const auto& node = boost::get(processing::bgl::processor_node_t(), g, *it);
            EXPECT_EQ(node->getStackSize(), 0) << node->getName() << " after block " << b;
        }
    }
    return collected;
}

/// Polls `done` until it holds or `limit` passed.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(3))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace corvane::test
