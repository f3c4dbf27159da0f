/*
 * Maps a value along an exponential curve and back through the logarithm. Both directions fetch
 * the slope factor anew in each call and answer zero before using the formula.
 */
#include "processing/parameter/ExpConnection.h"

#include <algorithm>
#include <cmath>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

namespace processing::parameter {

float ExpConnection::transform(float x)
{
    if (x == 0.f)
        return 0.0001f;
    // For s = 0.01, k is about 4.605: x = 0.5 gives 0.01 × e^2.303, about 0.1.
    const float power = std::exp(getSlopeFactor() * x);
    return slope() * power;
}

float ExpConnection::inverseTransform(float y)
{
    if (y == 0.f)
        return 0.f;
    const float lnY = std::log(y);
    const float ratio = lnY / getSlopeFactor();
    // Inputs below s end at 0: with s = 0.01, y = 0.001 gives 1 − 1.5.
    return std::clamp(1.f + ratio, 0.f, 1.f);
}

template <class Archive>
void ExpConnection::serialize(Archive& ar, const unsigned int)
{
    // The stored record names the operator base directly; the shared slope part adds no record.
    ar & boost::serialization::base_object<ConnectionOperator>(*this);
    serializeSlope(ar);
}

template void ExpConnection::serialize(boost::archive::text_oarchive&, const unsigned int);
template void ExpConnection::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing::parameter
