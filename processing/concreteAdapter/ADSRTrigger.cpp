/*
 * Uses the loudness of the incoming audio to drive an envelope and shows the envelope as an output
 * parameter; the audio itself comes out silent. Each block advances the envelope sample by sample,
 * then gates it with the block's mean level, and at intervals copies its value and stage to the
 * parameter. The stage number reaches showStage through an atomic, because the text need not be
 * set on the thread that processes the audio.
 */
#include "processing/concreteAdapter/ADSRTrigger.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/unique_ptr.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/base/AudioThread.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace processing {

namespace {

// The unit text of the output parameter names the running stage. Built at load, so writing one
// only copies a short text.
const std::string kStageSuffixes[ADSR::kNumStages] = {"_a", "_d", "_s", "_r"};

}  // namespace

// Builds neither output nor envelope: serialize fills them in, and blockLines, getParameter and
// getNumParameters allow for a missing envelope.
ADSRTrigger::ADSRTrigger() = default;

ADSRTrigger::ADSRTrigger(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo)
    : ProcessAdapter(hostInfo, 1, 1)
{
    setName("ADSRTrigger");
    getInputNode(0)->setName(getName() + " InputNode");
    getOutputNode(0)->setName(getName() + " OutputNode");
    m_output = parameter::Parameter::create(0);
    m_output->setOutput(true);
    m_output->setValue(0.f);
    m_output->setName("ADSR Output");
    m_envelope = std::make_unique<ADSR>(hostInfo, kMaxStageTime);
}

ADSRTrigger::~ADSRTrigger() = default;

void ADSRTrigger::hostSettingsChanged()
{
    m_envelope->updateHostSettings();
}

void ADSRTrigger::process(int n)
{
    Frames& block = getInputNode(0)->popFrames();
    processResolved(block, nullptr, false, n);
    getOutputNode(0)->pushAndCopy(block, n);
}

int ADSRTrigger::blockLines(const void* (&lines)[kBlockLines]) const
{
    lines[0] = &m_envelope;
    if (!m_envelope)
        return 1;
    m_envelope->blockLines(lines + 1);
    // One entry for the envelope pointer set here plus two for those the envelope adds from lines
    // + 1 on.
    return 3;
}

void ADSRTrigger::processResolved(Frames& block, Frames*, bool, int n)
{
    // A negative n becomes 0 and one beyond the block is cut to its length, so the loop stays
    // within the channels.
    const int count = std::clamp(n, 0, block.getLength());
    float* left = block.channel(0);
    float* right = block.channel(1);
    ADSR& envelope = *m_envelope;
    float sum = 0.f;
    for (int i = 0; i < count; ++i) {
        // Read before the samples are zeroed. Left 0.4 and right 0.2 give 0.3, while 0.5 and -0.5
        // cancel to 0 and add nothing to the level.
        const float mono = (left[i] + right[i]) * 0.5f;
        sum += std::fabs(mono);
        left[i] = 0.f;
        right[i] = 0.f;
        envelope.next();
        ++m_sampleCounter;
    }
    // The mean over the samples the block carried: a short block must not read as a quiet one.
    if (count > 0)
        envelope.gate(sum / static_cast<float>(count));
    if (m_sampleCounter >= kRefreshInterval) {
        m_sampleCounter = 0;
        m_output->setValue(std::clamp(envelope.next(), 0.f, 1.f));
        const int stage = envelope.getStage();
        if (stage != m_shownStage) {
            m_shownStage = stage;
            // Stored before the request, so that showStage finds the new stage. If the stage
            // changes again before the text is set, just the latest is shown.
            m_stageToShow.store(stage, std::memory_order_relaxed);
            if (AudioThread::isCurrent())
                m_stageText.request();
            else
                showStage();
        }
    }
}

void ADSRTrigger::showStage()
{
    const int stage = m_stageToShow.load(std::memory_order_relaxed);
    // Guards the table index: a value outside the stages, such as -1, leaves the text as it is.
    if (m_output && stage >= 0 && stage < ADSR::kNumStages)
        m_output->setUnitText(kStageSuffixes[stage]);
}

std::shared_ptr<parameter::Parameter> ADSRTrigger::getParameter(int index) const
{
    return m_envelope ? m_envelope->getParameter(index) : nullptr;
}

int ADSRTrigger::getNumParameters() const
{
    return m_envelope ? m_envelope->getNumParameters() : 0;
}

std::shared_ptr<parameter::Parameter> ADSRTrigger::getOutParameter(int) const
{
    return m_output;
}

template <class Archive>
void ADSRTrigger::serialize(Archive& ar, const unsigned int)
{
    // Writing and reading share this order, so moving a line would make saved states unreadable.
    ar & boost::serialization::base_object<ProcessAdapter>(*this);
    ar & m_output;
    if constexpr (Archive::is_loading::value) {
        // The envelope needs it too; refused here, before the archive allocates the envelope, which
        // it would not free again when the envelope's own reading failed.
        if (!getHostInfo())
            VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
    }
    ar & m_envelope;
    if constexpr (Archive::is_loading::value) {
        if (!m_output || !m_envelope)
            QEB_THROW(com::qebError::SerializationError, "envelope trigger without its output or envelope");
        m_sampleCounter = 0;
        // -1 matches no stage, so the first refresh after loading sets the unit text again.
        m_shownStage = -1;
    }
}

// The template's body is in this file alone, so an archive type used elsewhere needs its own line
// here to link.
template void ADSRTrigger::serialize(boost::archive::text_oarchive&, const unsigned int);
template void ADSRTrigger::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
