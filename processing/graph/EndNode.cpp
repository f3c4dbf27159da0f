/*
 * Creates end nodes in shared pointers and archives them through their NOPNode base alone, since
 * the class adds no data of its own.
 */
#include "processing/graph/EndNode.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

namespace processing {

std::shared_ptr<EndNode> EndNode::create()
{
    return makeObject<EndNode>();
}

template <class Archive>
void EndNode::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<NOPNode>(*this);
}

// The template body is in this file, so the archive types it supports are instantiated here.
template void EndNode::serialize(boost::archive::text_oarchive&, const unsigned int);
template void EndNode::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
