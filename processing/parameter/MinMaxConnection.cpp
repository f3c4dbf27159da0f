/*
 * Limits a value between two parameters that the operator owns and offers by index. The
 * constructor creates them with the range 0..1, and loading replaces them with the stored pair,
 * which must be complete because transform uses both unchecked.
 */
#include "processing/parameter/MinMaxConnection.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/parameter/Parameter.h"

namespace processing::parameter {

MinMaxConnection::MinMaxConnection()
    : ConnectionOperator(getName()), m_min(Parameter::create(0)), m_max(Parameter::create(0))
{
    m_min->setName("min");
    m_max->setName("max");
    m_min->setValue(0.f);
    m_max->setValue(1.f);
}

float MinMaxConnection::transform(float x)
{
    // Each bound is read once, so a change from another thread cannot alter it halfway through the
    // comparisons.
    const float low = m_min->getValue();
    const float high = m_max->getValue();
    if (x < low)
        x = low;
    // Tested after the lower bound, so max wins when the two cross: min 0.8 and max 0.3 turn 0.5
    // into 0.8, then 0.3. std::clamp is undefined for such a pair.
    if (x > high)
        x = high;
    return x;
}

std::shared_ptr<Parameter> MinMaxConnection::getParameter(int index) const
{
    switch (index) {
    case 0:
        return m_min;
    case 1:
        return m_max;
    default:
        return nullptr;
    }
}

template <class Archive>
void MinMaxConnection::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ConnectionOperator>(*this);
    ar & m_min;
    ar & m_max;
    // transform dereferences both bounds.
    if (Archive::is_loading::value && (!m_min || !m_max))
        QEB_THROW(com::qebError::SerializationError, getName() + " without its bounds");
}

template void MinMaxConnection::serialize(boost::archive::text_oarchive&, const unsigned int);
template void MinMaxConnection::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing::parameter
