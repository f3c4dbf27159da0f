/*
 * Holds the two ends of a connection as node adapters and turns a removal into a controller call.
 * A connection starts with both ends empty, and setSource and setDestination fill them one at a
 * time. Until then the node getters answer empty, while a record read from an archive must bring
 * both ends.
 */
#include "processing/model/NodeConnection.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "processing/model/IModelController.h"
#include "processing/node/ProcessorNode.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing {

NodeConnection::NodeConnection() = default;
NodeConnection::~NodeConnection() = default;

std::shared_ptr<NodeConnection> NodeConnection::create()
{
    return makeModelObject<NodeConnection>();
}

bool NodeConnection::removeFrom(std::shared_ptr<IModelController> controller)
{
    if (!controller)
        return false;
    // The controller receives the shared pointer that owns this connection, taken from the self
    // reference stored by create.
    return controller->removeConnection(getPtr());
}

void NodeConnection::setSource(std::shared_ptr<NodeAdapter> source)
{
    if (!source)
        VARDUN_THROW(vardun::com::exceptions::IllegalArgumentException, "source node cannot be NULL");
    m_source = std::move(source);
}

void NodeConnection::setDestination(std::shared_ptr<NodeAdapter> destination)
{
    if (!destination)
        VARDUN_THROW(vardun::com::exceptions::IllegalArgumentException, "destintaion node cannot be NULL");
    m_destination = std::move(destination);
}

std::shared_ptr<::processing::ProcessorNode> NodeConnection::getSourceNode() const
{
    // An end is reached in two steps, adapter then node, so a later setNode on the adapter shows
    // here without touching the connection.
    return m_source ? m_source->getNode() : nullptr;
}

std::shared_ptr<::processing::ProcessorNode> NodeConnection::getDestinationNode() const
{
    return m_destination ? m_destination->getNode() : nullptr;
}

std::shared_ptr<NodeConnection> NodeConnection::getPtr() const
{
    // The static cast holds because the self reference of a NodeConnection refers to this same
    // object; once no shared pointer owns it, the lock gives an empty pointer and so does the
    // cast.
    return std::static_pointer_cast<NodeConnection>(getSelf());
}

template <class Archive>
void NodeConnection::serialize(Archive& archive, const unsigned int)
{
    archive& boost::serialization::base_object<INodeConnection>(*this);
    // Both ends have the same type, so reading in another order than writing would silently
    // reverse the connection.
    archive & m_source;
    archive & m_destination;
    if (Archive::is_loading::value && (!m_source || !m_destination))
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "damaged node connection record");
}

template void NodeConnection::serialize(boost::archive::text_oarchive&, const unsigned int);
template void NodeConnection::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kel::processing
