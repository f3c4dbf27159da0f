/*
 * Maps a step value linearly to a time, as text in milliseconds or as a sample count. Construction
 * and setSampleRate derive the sample fields from the rate, and both conversions only read them.
 */
#include "processing/concreteAdapter/switches/FixTimeValue.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

#include "com/ArchiveFloat.h"
#include "processing/parameter/Parameter.h"

namespace processing {

// m_baseSamples relies on m_samplesPerMs being declared, and so initialised, first: 10 ms at 48000
// Hz gives 48 and then 480.
FixTimeValue::FixTimeValue(float baseTimeMs, float sampleRate)
    : m_samplesPerMs(sampleRate / 1000.f), m_baseSamples(m_samplesPerMs * baseTimeMs), m_baseTime(baseTimeMs)
{
}

std::string FixTimeValue::toText(float value) const
{
    // At rate 0 the division below would be 0 / 0.
    if (m_samplesPerMs == 0.f)
        return "NaN";
    const float ms = (m_factor * value + 1.f) * m_baseSamples / m_samplesPerMs;
    return parameter::formatFixed3(ms) + " ms";
}

std::int32_t FixTimeValue::toSamples(float value) const
{
    // With 480 base samples, value 0.5 gives (49.5 + 1) × 480 = 24240.
    return clampSamples((static_cast<double>(m_factor * value) + 1.0) * static_cast<double>(m_baseSamples));
}

void FixTimeValue::setSampleRate(float sampleRate) noexcept
{
    m_samplesPerMs = sampleRate / 1000.f;
    m_baseSamples = m_samplesPerMs * m_baseTime;
}

template <class Archive>
void FixTimeValue::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ValueTranslator>(*this);
    com::archiveFinite(ar, m_samplesPerMs);
    com::archiveFinite(ar, m_baseSamples);
    com::archiveFinite(ar, m_factor);
    com::archiveFinite(ar, m_baseTime);
}

template void FixTimeValue::serialize(boost::archive::text_oarchive&, const unsigned int);
template void FixTimeValue::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
