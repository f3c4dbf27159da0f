/*
 * Turns a parameter value into a step length that follows the host tempo, or into the name of the
 * note value it picks. Both use the same index into the division table, so the text shown and the
 * length played agree. The host is locked anew for each length, so a tempo change counts from the
 * next call on. The cached samples per millisecond play no part in that calculation.
 */
#include "processing/concreteAdapter/switches/SyncTranslator.h"

#include <cmath>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/weak_ptr.hpp>

#include "processing/StatePointerShortcuts.h"
#include "processing/dspTools/TempoDivisions.h"
#include "processing/node/IHostInfo.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace processing {

SyncTranslator::SyncTranslator(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo) : m_hostInfo(hostInfo)
{
    if (hostInfo)
        m_samplesPerMs = hostInfo->getSampleRate() / 1000.f;
}

std::string SyncTranslator::toText(float value) const
{
    return std::string(tempoDivisions()[static_cast<std::size_t>(parameter::valueToIndex(value, kNumTempoDivisions))].name);
}

std::int32_t SyncTranslator::toSamples(float value) const
{
    const auto host = m_hostInfo.lock();
    if (!host)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
    const auto row = static_cast<std::size_t>(parameter::valueToIndex(value, kNumTempoDivisions));
    double tempo = 0.0;
    double sampleRate = 0.0;
    if (const vardun::dsp::HostTimeInfo* info = host->getTimeInfo(vardun::dsp::HostTimeInfo::kRequestTempo)) {
        tempo = info->tempo;
        sampleRate = info->sampleRate;
    }
    // A host without time information leaves the record at zero: fall back to a usable tempo and to
    // the sample rate the host set, so that a step never lasts zero or infinitely many samples.
    if (!(tempo > 0.0) || !std::isfinite(tempo))
        tempo = kDefaultTempo;
    // The negated comparison lets NaN fall back as well.
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        sampleRate = host->getSampleRate();
    // 240000 / tempo is a whole note in milliseconds, four beats of 60000 / tempo. At tempo 120
    // and 48000 Hz that is 2000 ms or 96000 samples, so a division of 0.25 whole notes lasts
    // 24000. Fractions of a sample are dropped.
    return clampSamples(std::trunc(sampleRate / 1000.0 * (240000.0 / tempo) * tempoDivisions()[row].wholeNotes));
}

void SyncTranslator::refreshSampleRate()
{
    const auto host = m_hostInfo.lock();
    if (!host)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
    m_samplesPerMs = host->getSampleRate() / 1000.f;
}

template <class Archive>
void SyncTranslator::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ValueTranslator>(*this);
    // The samples per millisecond are not archived: they are 0 after loading until
    // refreshSampleRate runs.
    ar & m_hostInfo;
}

template void SyncTranslator::serialize(boost::archive::text_oarchive&, const unsigned int);
template void SyncTranslator::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
