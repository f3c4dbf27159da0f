/*
 * Archives the mirroring operator through its operator base alone, since it has no settings to
 * store.
 */
#include "processing/parameter/InverseConnection.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

namespace processing::parameter {

template <class Archive>
void InverseConnection::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ConnectionOperator>(*this);
}

// The template body is visible only in this source, so both archive types are instantiated here.
template void InverseConnection::serialize(boost::archive::text_oarchive&, const unsigned int);
template void InverseConnection::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing::parameter
