#pragma once
// A pass-through node: it hands its input on unchanged to its consumers. The graph's start and end
// nodes and the input and output nodes of process adapters are pass-through nodes.

#include <string>

#include "com/Serializable.h"
#include "processing/node/ProcessorNode.h"

namespace processing {

class NOPNode : public ProcessorNode, public com::Serializable {
public:
    explicit NOPNode(std::string name = "unnamed") : ProcessorNode(std::move(name)) {}

    /// pushAndCopy (block, n). Audio thread.
    void process(Frames& block, int n) override { pushAndCopy(block, n); }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

}  // namespace processing
