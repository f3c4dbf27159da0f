#pragma once
// The graph's input node: the graph pushes the host's input block into it at the start of a cycle.

#include <memory>

#include "processing/node/NOPNode.h"

namespace processing {

class StartNode : public NOPNode {
public:
    StartNode() : NOPNode("startNode") {}

    /// A start node in a shared pointer with its self reference set.
    static std::shared_ptr<StartNode> create();

    bool isStart() const override { return true; }
    bool gathersInput() const override { return false; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

}  // namespace processing
