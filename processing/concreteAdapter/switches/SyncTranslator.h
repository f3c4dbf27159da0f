#pragma once
// A step time synchronised to the host tempo: the parameter value picks one of the 22 note values of
// the tempo-division table, and the length follows the tempo the host reports at each call.
// Keeps the host information weakly (the plug-in owns it).

#include <memory>

#include "processing/concreteAdapter/switches/ValueTranslator.h"

namespace kel::processing {
class IHostInfo;
}

namespace processing {

class SyncTranslator : public ValueTranslator {
public:
    /// Tempo used when the host reports none (0 or below, or not a number).
    static constexpr double kDefaultTempo = 120.0;

    explicit SyncTranslator(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo);

    /// The name of the note value (valueToIndex (value, 22)); needs no host.
    std::string toText(float value) const override;
    /// The note value's length at the host's tempo and sample rate, clamped into the 32-bit range.
    /// Throws vardun::com::exceptions::IllegalStateException "Hostinfo == NULL" once the host
    /// information is gone.
    std::int32_t toSamples(float value) const override;

    /// Re-reads the host sample rate. Throws IllegalStateException "Hostinfo == NULL" without host.
    void refreshSampleRate();
    float getSamplesPerMs() const noexcept { return m_samplesPerMs; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    SyncTranslator() = default;  // archives only

    float m_samplesPerMs = 0.f;
    std::weak_ptr<kel::processing::IHostInfo> m_hostInfo;
};

}  // namespace processing
