/*
 * Caches a logarithm of a parameter: the constructor and the listener compute it through
 * factorFor, while loading takes the stored factor and then connects the listener to the parameter
 * just read.
 */
#include "processing/parameter/SlopeConnection.h"

#include <cmath>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "com/ArchiveFloat.h"
#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/parameter/Parameter.h"

namespace processing::parameter {

SlopeConnection::SlopeConnection(std::string displayName, const std::string& slopeName, float sign)
    : ConnectionOperator(std::move(displayName)), m_sign(sign), m_slope(Parameter::create(0))
{
    m_slope->setName(slopeName);
    // The value is set while the range is still 0..1, then the range narrows.
    m_slope->setValue(0.01f);
    // The limits exclude 0, where the logarithm is infinite, and 1, where it is 0.
    m_slope->setMinimum(0.0001f);
    m_slope->setMaximum(0.9999f);
    // Computed directly, as the listener is connected only afterwards.
    m_k = factorFor(m_slope->getValue());
    followSlope();
}

float SlopeConnection::factorFor(float slope) const
{
    const float lnSlope = std::log(slope);
    // For slope 0.01 the logarithm is about -4.605, so a sign of -1 gives about 4.605.
    return m_sign * lnSlope;
}

float SlopeConnection::slope() const
{
    return m_slope->getValue();
}

void SlopeConnection::followSlope()
{
    // Assigning a scoped connection disconnects the previous one, so a parameter replaced by
    // loading no longer changes m_k.
    m_slopeListener = m_slope->addValueChangedListener([this](void*, float v) { m_k = factorFor(v); });
}

template <class Archive>
void SlopeConnection::serializeSlope(Archive& ar)
{
    float k = m_k.load();
    com::archiveFinite(ar, k);
    ar & m_slope;
    if constexpr (Archive::is_loading::value) {
        // The listener and the knobs dereference the slope.
        if (!m_slope)
            QEB_THROW(com::qebError::SerializationError, getDisplayName() + " without its slope");
        m_k = k;
        followSlope();
    }
}

// The template body is visible only here, so other archive types would not link.
template void SlopeConnection::serializeSlope(boost::archive::text_oarchive&);
template void SlopeConnection::serializeSlope(boost::archive::text_iarchive&);

}  // namespace processing::parameter
