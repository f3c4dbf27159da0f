/*
 * Scales both channels of a block in place by the negated value of one shared parameter and passes
 * the block on; an archive holds the base class, then that parameter.
 */
#include "kinds/Inverter.h"

#include <algorithm>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "processing/StatePointerShortcuts.h"
#include "processing/parameter/Parameter.h"

namespace kinds_test {

// Leaves m_depth null until serialize fills it.
Inverter::Inverter() = default;

Inverter::Inverter(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo) : ProcessAdapter(hostInfo, 1, 1)
{
    setName("Inverter");
    m_depth = ::processing::parameter::Parameter::create(0);
    m_depth->setName("Depth");
    m_depth->setValue(1.0f);
}

Inverter::~Inverter() = default;

void Inverter::process(int n)
{
    ::processing::Frames& block = getInputNode(0)->popFrames();
    // Keeps the loops inside the block's samples when n is negative or above its length.
    const int count = std::clamp(n, 0, block.getLength());
    // Read once per call, so one block has one gain: at 0.25 a sample of 0.8 becomes -0.2.
    const float gain = -m_depth->getValue();
    for (int channel = 0; channel < 2; ++channel) {
        float* samples = block.channel(channel);
        for (int i = 0; i < count; ++i)
            samples[i] *= gain;
    }
    getOutputNode(0)->pushAndCopy(block, n);
}

std::shared_ptr<::processing::parameter::Parameter> Inverter::getParameter(int) const
{
    return m_depth;
}

template <class Archive>
void Inverter::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ProcessAdapter>(*this);
    ar & m_depth;
}

// The template's body is visible in this file alone, so both archive types must be instantiated
// here.
template void Inverter::serialize(boost::archive::text_oarchive&, const unsigned int);
template void Inverter::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kinds_test
