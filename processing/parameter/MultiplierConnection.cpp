/*
 * Scales a value by ten times its multiplier parameter and divides by the same factor on the way
 * back, so the range 0.0001..1 stands for factors 0.001..10. A listener turns each reported value
 * into display text showing the factor; it is attached in the constructor and again after loading,
 * when the pointer has been read from the archive.
 */
#include "processing/parameter/MultiplierConnection.h"

#include <limits>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/parameter/Parameter.h"

namespace processing::parameter {

MultiplierConnection::MultiplierConnection() : ConnectionOperator(getName()), m_multiplier(Parameter::create(0))
{
    m_multiplier->setName("multiplier");
    m_multiplier->setMinimum(0.0001f);
    m_multiplier->setMaximum(1.0f);
    // Attached before the initial value is set, so the listener is in place for it; 0.1 stands for
    // factor 1.
    followMultiplier();
    m_multiplier->setValue(1.f / 10.f);
}

void MultiplierConnection::followMultiplier()
{
    // A raw pointer, because a shared_ptr captured by the parameter's own listener could keep the
    // parameter alive through itself.
    Parameter* multiplier = m_multiplier.get();
    m_multiplierListener = m_multiplier->addValueChangedListener([multiplier](void*, float v) {
        const float factor = v * 10.f;
        multiplier->setDisplayText(formatFixed3(factor));
    });
}

float MultiplierConnection::transform(float x)
{
    const float scaled = x * m_multiplier->getValue();
    return scaled * 10.f;
}

float MultiplierConnection::inverseTransform(float y)
{
    const float m = m_multiplier->getValue();
    // Avoids dividing by zero; the result is then the largest float whatever y is.
    if (m == 0.f)
        return std::numeric_limits<float>::max();
    const float factor = m * 10.f;
    return y / factor;
}

template <class Archive>
void MultiplierConnection::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ConnectionOperator>(*this);
    ar & m_multiplier;
    if constexpr (Archive::is_loading::value) {
        // transform and the listener dereference the multiplier.
        if (!m_multiplier)
            QEB_THROW(com::qebError::SerializationError, getName() + " without its multiplier");
        followMultiplier();
    }
}

template void MultiplierConnection::serialize(boost::archive::text_oarchive&, const unsigned int);
template void MultiplierConnection::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing::parameter
