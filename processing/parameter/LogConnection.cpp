/*
 * Maps a value along a logarithmic curve and back through the exponential, with zero answered
 * ahead of the formula in both directions.
 */
#include "processing/parameter/LogConnection.h"

#include <algorithm>
#include <cmath>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

namespace processing::parameter {

float LogConnection::transform(float x)
{
    if (x == 0.f)
        return 0.f;
    const float lnX = std::log(x);
    // For s = 0.01, k is about −4.605: x = 0.1 gives a ratio of 0.5 and a result of 0.5.
    const float ratio = lnX / getSlopeFactor();
    return std::clamp(1.f - ratio, 0.f, 1.f);
}

float LogConnection::inverseTransform(float y)
{
    if (y == 0.f)
        return 0.0001f;
    // k is negative for s below 1, so the negation makes the exponent grow with y: 0.5 returns to
    // about 0.1.
    const float power = std::exp(-getSlopeFactor() * y);
    return slope() * power;
}

template <class Archive>
void LogConnection::serialize(Archive& ar, const unsigned int)
{
    // The stored record names the operator base directly; the shared slope part adds no record.
    ar & boost::serialization::base_object<ConnectionOperator>(*this);
    serializeSlope(ar);
}

template void LogConnection::serialize(boost::archive::text_oarchive&, const unsigned int);
template void LogConnection::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing::parameter
