/*
 * Ties a graph node to a model object: create makes the adapter with its self reference before
 * storing the node, setNode swaps the node, and serialize stores base part and node together.
 */
#include "processing/model/NodeAdapter.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "processing/StatePointerShortcuts.h"
#include "processing/node/ProcessorNode.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing {

NodeAdapter::NodeAdapter() = default;
NodeAdapter::~NodeAdapter() = default;

std::shared_ptr<NodeAdapter> NodeAdapter::create(std::shared_ptr<::processing::ProcessorNode> node)
{
    if (!node)
        return {};
    auto adapter = makeModelObject<NodeAdapter>();
    adapter->m_node = std::move(node);
    return adapter;
}

bool NodeAdapter::removeFrom(std::shared_ptr<IModelController>)
{
    // True lets remove go on to notifyRemoved, so the removed listeners are told although the
    // controller was not called.
    return true;
}

void NodeAdapter::setNode(std::shared_ptr<::processing::ProcessorNode> node)
{
    if (!node)
        VARDUN_THROW(vardun::com::exceptions::IllegalArgumentException, "node cannot be NULL");
    m_node = std::move(node);
}

template <class Archive>
void NodeAdapter::serialize(Archive& archive, const unsigned int)
{
    archive& boost::serialization::base_object<INode>(*this);
    archive & m_node;
    // Saving skips this check; a record read without a node is refused here, so no loaded adapter
    // starts out empty.
    if (Archive::is_loading::value && !m_node)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "damaged node adapter record");
}

template void NodeAdapter::serialize(boost::archive::text_oarchive&, const unsigned int);
template void NodeAdapter::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kel::processing
