#pragma once
// A step time of fixed length: value 0 is the base time, value 1 a hundred times the base time
// (factor 99 + 1). The step sequencers use a 10 ms base, so their steps run from 10 ms to 1 s.

#include "processing/OwnedWhileReading.h"
#include "processing/concreteAdapter/switches/ValueTranslator.h"

namespace processing {

class FixTimeValue : public ValueTranslator {
    CORVANE_OWNED_FROM_CONSTRUCTION

    /// Samples per millisecond = sampleRate / 1000, base samples = that × baseTimeMs, factor 99.
    FixTimeValue(float baseTimeMs, float sampleRate);

    /// The time in milliseconds with three decimals and " ms"; "NaN" while the rate is 0.
    std::string toText(float value) const override;
    /// (factor × value + 1) × base samples, truncated; clamped into the 32-bit range.
    std::int32_t toSamples(float value) const override;

    /// Follows a new host sample rate, keeping the base time.
    void setSampleRate(float sampleRate) noexcept;

    float getSamplesPerMs() const noexcept { return m_samplesPerMs; }
    float getBaseSamples() const noexcept { return m_baseSamples; }
    float getBaseTime() const noexcept { return m_baseTime; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    FixTimeValue() = default;  // archives only: the archive fills every field

    float m_samplesPerMs = 0.f;
    float m_baseSamples = 0.f;
    float m_factor = 99.f;
    float m_baseTime = 0.f;
};

}  // namespace processing

// Held by value; only a damaged state makes one through a pointer, which then owns nothing.
