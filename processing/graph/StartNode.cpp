/*
 * Creates the start node and saves or loads it through its NOPNode part, having no state of its
 * own.
 */
#include "processing/graph/StartNode.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

namespace processing {

std::shared_ptr<StartNode> StartNode::create()
{
    return makeObject<StartNode>();
}

template <class Archive>
void StartNode::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<NOPNode>(*this);
}

// The template's body is visible only here, so each archive type needs its own instantiation.
template void StartNode::serialize(boost::archive::text_oarchive&, const unsigned int);
template void StartNode::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
