/*
 * Saves and restores a pass-through node through Boost text archives; it adds no state of its own,
 * so its record is just the ProcessorNode part.
 */
#include "processing/node/NOPNode.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

namespace processing {

template <class Archive>
void NOPNode::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ProcessorNode>(*this);
}

template void NOPNode::serialize(boost::archive::text_oarchive&, const unsigned int);
template void NOPNode::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
