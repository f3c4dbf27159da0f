/*
 * Sends each input block through a delay line and reports the length of that delay to the graph.
 * One parameter drives both: process reads it through processDelay, and delayChanged turns its
 * changes into property events. The line must be prepared from the host block size before audio
 * can pass, which the constructor, hostSettingsChanged and loading all do through setUpLine.
 */
#include "processing/concreteAdapter/DCTester.h"

#include <algorithm>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/base/AudioThread.h"
#include "processing/node/IHostInfo.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace processing {

DCTester::DCTester() = default;

DCTester::DCTester(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo) : ProcessAdapter(hostInfo, 1, 1)
{
    setName("DC_Tester");
    m_delay = parameter::Parameter::create(0);
    m_delay->setName("Delay");
    getInputNode(0)->setName("DCTester Input Node");
    getOutputNode(0)->setName("DCTester Output Node");
    setUpLine(hostInfo);
}

DCTester::~DCTester() = default;

void DCTester::setUpLine(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo)
{
    // Missing host information or a negative block size becomes a block part of 0 instead of an
    // error.
    const int blockSize = hostInfo ? std::max(hostInfo->getBlockSize(), 0) : 0;
    // Block part + delay part, so that a whole block fits beside the longest delay.
    m_line.prepare(blockSize, kMaxDelay);
}

void DCTester::hostSettingsChanged()
{
    const auto host = getHostInfo();
    if (!host)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
    setUpLine(host);
}

int DCTester::processDelay() const
{
    // A value of 0.5 gives 16384 samples and 1.0 gives 32768. An object fresh from the archive
    // constructor has no parameter yet and reports 0.
    return m_delay ? static_cast<int>(m_delay->getValue() * static_cast<float>(kMaxDelay)) : 0;
}

void DCTester::process(int n)
{
    Frames& block = getInputNode(0)->popFrames();
    // Read before the loop so that all pieces of this block use one delay, even if the parameter
    // moves meanwhile.
    const int d = processDelay();
    const int count = std::clamp(n, 0, block.getLength());
    float* left = block.channel(0);
    float* right = block.channel(1);
    // Pieces of at most the line's block part: a longer block than the host announced would
    // otherwise overwrite its own delayed samples.
    const int piece = m_line.getBlockLength();
    // Without a block part the loop below could not advance, so the block is silenced instead.
    if (piece <= 0) {
        block.clear(count);
    } else {
        // With a block part of 512 and 1200 samples the pieces are 512, 512 and 176. Each piece
        // goes into the line before the read, since the read overwrites the same samples.
        for (int done = 0; done < count; done += piece) {
            const int k = std::min(piece, count - done);
            m_line.add(left + done, right + done, k, d);
            m_line.read(k, left + done, right + done);
        }
    }
    getOutputNode(0)->pushAndCopy(block, n);
}

void DCTester::delayChanged(void*, float)
{
    if (AudioThread::isCurrent())
        m_delayNotice.request();
    else
        firePropertyChanged("process delay", 0, processDelay());
}

void DCTester::connectDelayParameter()
{
    // Assigning to the scoped connection drops an earlier one, so calling this again does not
    // deliver each change twice.
    m_delayConnection =
        m_delay->addValueChangedListener([this](void* sender, float value) { delayChanged(sender, value); });
}

std::shared_ptr<parameter::Parameter> DCTester::getParameter(int) const
{
    return m_delay;
}

template <class Archive>
void DCTester::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ProcessAdapter>(*this);
    ar & m_delay;
    // The archive constructor prepares no line and connects nothing, so both are done here, after
    // the parameter has been read.
    if constexpr (Archive::is_loading::value) {
        if (!m_delay)
            QEB_THROW(com::qebError::SerializationError, "DC tester without its parameter");
        const auto host = getHostInfo();
        if (!host)
            VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
        setUpLine(host);
        connectDelayParameter();
    }
}

template void DCTester::serialize(boost::archive::text_oarchive&, const unsigned int);
template void DCTester::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
