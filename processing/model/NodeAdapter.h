#pragma once
// Model object of one graph node that can end an audio connection: an entry or exit of the graph,
// or an input or output node of a processor. Holds the node (shared with the graph and with the
// processor that owns it). A node is never removed on its own: it leaves the graph with its processor,
// so removeFrom agrees and asks nothing.

#include <memory>

#include "processing/OwnedWhileReading.h"
#include "processing/model/INode.h"

namespace processing {
class ProcessorNode;
}

namespace kel::processing {

class NodeAdapter : public INode {
    CORVANE_OWNED_FROM_CONSTRUCTION

    /// A new adapter of `node`; empty for an empty node.
    static std::shared_ptr<NodeAdapter> create(std::shared_ptr<::processing::ProcessorNode> node);

    ~NodeAdapter() override;

    /// True, and nothing asked of the controller (an empty controller is refused by remove).
    bool removeFrom(std::shared_ptr<IModelController> controller) override;

    const std::shared_ptr<::processing::ProcessorNode>& getNode() const noexcept { return m_node; }
    /// Throws vardun::com::exceptions::IllegalArgumentException "node cannot be NULL" for an empty
    /// node; the adapter keeps its node.
    void setNode(std::shared_ptr<::processing::ProcessorNode> node);

private:
    friend class ModelObject;
    friend class boost::serialization::access;
    NodeAdapter();  // create() and archives

    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);

    std::shared_ptr<::processing::ProcessorNode> m_node;
};

}  // namespace kel::processing
