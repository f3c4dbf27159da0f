#pragma once
// The graph's output node. It only collects: every active input is added into its delay-compensation
// stream, from which the graph reads the host's output pair after the cycle.

#include <memory>

#include "processing/node/NOPNode.h"

namespace processing {

class EndNode : public NOPNode {
public:
    EndNode() : NOPNode("endNode") { setPushesOnce(); }

    /// An end node in a shared pointer with its self reference set.
    static std::shared_ptr<EndNode> create();

    bool isEnd() const override { return true; }
    /// Adds one block of every active input into the stream, shifted by the latency it lacks.
    /// Neither reads the stream nor pushes anything. Audio thread.
    void processNext(int n) override { addActiveInputsToStream(n, getDelay()); }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

}  // namespace processing
