#pragma once
// Shared pieces of the graph tests: a host, nodes with a latency of their own, and a graph made
// the way the plug-in makes it.

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "processing/graph/Graph.h"
#include "processing/graph/GraphJanitor.h"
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
