/*
 * Measures the level of each block, silences it and now and then publishes a value. process wraps
 * processResolved with the pop and the push, so what goes on to the output is the cleared block.
 * The sample counter is the only state carried from block to block; the level sum starts afresh in
 * each call.
 */
#include "processing/concreteAdapter/PeakTracker.h"

#include <algorithm>
#include <cmath>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/parameter/Parameter.h"

namespace processing {

PeakTracker::PeakTracker() = default;

PeakTracker::PeakTracker(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo) : ProcessAdapter(hostInfo, 1, 1)
{
    setName("PeakTracker");
    // Both node names are built from getName(), so setName has to come first.
    getInputNode(0)->setName(getName() + " InputNode");
    getOutputNode(0)->setName(getName() + " OutputNode");
    m_output = parameter::Parameter::create(0);
    m_output->setOutput(true);
    m_output->setValue(0.f);
    m_output->setName("peak tracker output");
    m_offset = parameter::Parameter::create(0);
    m_offset->setName("offset");
}

PeakTracker::~PeakTracker() = default;

void PeakTracker::process(int n)
{
    Frames& block = getInputNode(0)->popFrames();
    processResolved(block, nullptr, false, n);
    getOutputNode(0)->pushAndCopy(block, n);
}

int PeakTracker::blockLines(const void* (&lines)[kBlockLines]) const
{
    // Only the address of the member is taken, so an empty m_offset does no harm here.
    lines[0] = &m_offset;
    return 1;
}

void PeakTracker::processResolved(Frames& block, Frames*, bool, int n)
{
    const int count = std::clamp(n, 0, block.getLength());
    float* left = block.channel(0);
    float* right = block.channel(1);
    // Reading first, then silencing, and the counter once: the sum keeps its sample order (the
    // same rounding as ever), the clearing is a plain fill.
    float sum = 0.f;
    // The channels are averaged before the absolute value, so opposite signals cancel: 0.5 and
    // -0.5 count as 0, while 0.5 and 0.25 count as 0.375.
    for (int i = 0; i < count; ++i)
        sum += std::fabs((left[i] + right[i]) * 0.5f);
    // The block is changed in place, so clearing it before the sum was taken would always measure
    // 0.
    std::fill(left, left + count, 0.f);
    std::fill(right, right + count, 0.f);
    // Counts the clamped samples, not n, so a short block advances the interval only by what it
    // holds.
    m_counter += static_cast<std::uint32_t>(count);
    // The mean over the samples of this call: a block shorter than its buffer must not be diluted
    // by the samples it does not carry.
    if (count > 0 && m_counter >= kPublishInterval) {
        // The excess over the interval is dropped, not carried over: blocks of 480 reach 1440 at
        // the third, so a value appears every third block and covers that block's 480 samples
        // only.
        m_counter = 0;
        // The offset is added after the mean and the result is not clamped here: a mean of 0.25
        // with offset 0.5 publishes 0.75.
        m_output->setValue(sum / static_cast<float>(count) + m_offset->getValue());
    }
}

std::shared_ptr<parameter::Parameter> PeakTracker::getParameter(int) const
{
    return m_offset;
}

std::shared_ptr<parameter::Parameter> PeakTracker::getOutParameter(int) const
{
    return m_output;
}

template <class Archive>
void PeakTracker::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ProcessAdapter>(*this);
    // Text archives are read back in the order written, so the offset must stay ahead of the
    // output in both directions.
    ar & m_offset;
    ar & m_output;
    if constexpr (Archive::is_loading::value) {
        // processResolved uses both pointers unchecked, but only when a value is due, so an empty
        // one would surface some blocks after loading.
        if (!m_offset || !m_output)
            QEB_THROW(com::qebError::SerializationError, "peak tracker without its parameters");
    }
}

template void PeakTracker::serialize(boost::archive::text_oarchive&, const unsigned int);
template void PeakTracker::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
