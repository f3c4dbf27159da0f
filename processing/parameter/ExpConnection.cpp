#include "processing/parameter/ExpConnection.h"

#include <algorithm>
#include <cmath>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "com/ArchiveFloat.h"
#include "processing/parameter/Parameter.h"

namespace processing::parameter {

namespace {

float slopeFactor(float slope)
{
    const float lnSlope = std::log(slope);
    return -lnSlope;
}

}  // namespace

ExpConnection::ExpConnection() : ConnectionOperator(getName()), m_slope(Parameter::create(0))
{
    m_slope->setName("EXP/LOG slope");
    m_slope->setValue(0.01f);
    m_slope->setMinimum(0.0001f);
    m_slope->setMaximum(0.9999f);
    m_k = slopeFactor(m_slope->getValue());
    followSlope();
}

void ExpConnection::followSlope()
{
    m_slopeListener = m_slope->addValueChangedListener([this](void*, float v) { m_k = slopeFactor(v); });
}

float ExpConnection::transform(float x)
{
    if (x == 0.f)
        return 0.0001f;
    const float power = std::exp(m_k.load() * x);
    return m_slope->getValue() * power;
}

float ExpConnection::inverseTransform(float y)
{
    if (y == 0.f)
        return 0.f;
    const float lnY = std::log(y);
    const float ratio = lnY / m_k.load();
    return std::clamp(1.f + ratio, 0.f, 1.f);
}

template <class Archive>
void ExpConnection::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ConnectionOperator>(*this);
    float k = m_k.load();
    com::archiveFinite(ar, k);
    ar & m_slope;
    if constexpr (Archive::is_loading::value) {
        m_k = k;
        followSlope();
    }
}

template void ExpConnection::serialize(boost::archive::text_oarchive&, const unsigned int);
template void ExpConnection::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing::parameter
