#pragma once
// Model object of one audio connection, from a source node adapter to a destination node adapter.
// The model controller makes it after the graph accepted the edge and sets both ends at once;
// removing it asks the controller to remove the edge. The connection itself never touches the graph.

#include <memory>

#include "processing/OwnedWhileReading.h"
#include "processing/model/INodeConnection.h"
#include "processing/model/NodeAdapter.h"

namespace kel::processing {

class NodeConnection : public INodeConnection {
    CORVANE_OWNED_FROM_CONSTRUCTION

    /// A new connection with both ends empty.
    static std::shared_ptr<NodeConnection> create();

    ~NodeConnection() override;

    /// The controller's removeConnection with this connection; false for an empty controller.
    bool removeFrom(std::shared_ptr<IModelController> controller) override;
    std::shared_ptr<ModelObject> getSource() const override { return m_source; }
    std::shared_ptr<ModelObject> getTarget() const override { return m_destination; }

    /// Throws vardun::com::exceptions::IllegalArgumentException "source node cannot be NULL" for an
    /// empty adapter; the connection keeps its source.
    void setSource(std::shared_ptr<NodeAdapter> source);
    /// Throws vardun::com::exceptions::IllegalArgumentException "destintaion node cannot be NULL"
    /// for an empty adapter; the connection keeps its destination.
    void setDestination(std::shared_ptr<NodeAdapter> destination);
    /// The graph node of the source end; empty while the end is not set.
    std::shared_ptr<::processing::ProcessorNode> getSourceNode() const;
    /// The graph node of the destination end; empty while the end is not set.
    std::shared_ptr<::processing::ProcessorNode> getDestinationNode() const;
    std::shared_ptr<NodeConnection> getPtr() const;

private:
    friend class ModelObject;
    friend class boost::serialization::access;
    NodeConnection();  // create() and archives

    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);

    // Released in reverse: the destination before the source.
    std::shared_ptr<NodeAdapter> m_source;
    std::shared_ptr<NodeAdapter> m_destination;
};

}  // namespace kel::processing
