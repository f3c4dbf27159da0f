/*
 * Drives a Step from the host: it owns the two translators the step points to, switches between
 * them when "Step Type" changes, and realigns the sequence when the transport starts. The step
 * must be there, through create or loading, before the calls that use it unguarded, such as
 * restart, appendStep and setSampleRate. The step holds a plain pointer to the m_fixTime member or
 * to the owned synchronised translator, so both stay at their address while it lives. The
 * parameter list shares its entries with the step and only grows at its end.
 */
#include "processing/concreteAdapter/switches/StepSequencer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/unique_ptr.hpp>
#include <boost/serialization/vector.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/concreteAdapter/switches/ChannelCount.h"
#include "processing/node/IHostInfo.h"
#include "processing/parameter/Parameter.h"
#include "vardun/dsp/HostTimeInfo.h"

namespace processing {

StepSequencer::StepSequencer() : m_fixTime(0.f, 0.f) {}

StepSequencer::~StepSequencer() = default;

void StepSequencer::create(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, int n,
                           Step::StepChanged stepChanged)
{
    m_host = hostInfo;
    const float sampleRate = hostInfo ? hostInfo->getSampleRate() : 0.f;
    // Set before the step is made, because the step's constructor already converts its first
    // duration with this translator.
    m_fixTime = FixTimeValue(kBaseTimeMs, sampleRate);
    m_step = std::make_unique<Step>(&m_fixTime, n, sampleRate);
    m_step->setStepChanged(std::move(stepChanged));
    m_syncTranslator = std::make_unique<SyncTranslator>(hostInfo);
    m_stepType = parameter::Parameter::create(0);
    m_stepType->setName("Step Type");
    // Written by hand to match the translator the step starts with: the listener is connected
    // afterwards and no value is set here.
    m_stepType->setDisplayText("fix");
    m_parameters.push_back(m_stepType);
    connectStepType();
    for (int i = 0; i < n; ++i)
        appendStepParameters(i);
    // With 2 steps, "Step Type" is at 0, the steps take 1 to 5 and 6 to 10, and "current step" is
    // at 11.
    m_parameters.push_back(m_step->getCurrentStepParameter());
}

void StepSequencer::connectStepType()
{
    // Assigning the scoped connection drops a previous one, so a single listener stays connected.
    m_stepTypeConnection = m_stepType->addValueChangedListener([this](void*, float value) {
        m_step->applyStepType(*m_stepType, value, &m_fixTime, m_syncTranslator.get());
    });
}

void StepSequencer::appendStepParameters(int step)
{
    m_parameters.push_back(m_step->getDurationParameter(step));
    m_parameters.push_back(m_step->getFadeInDuration(step));
    m_parameters.push_back(m_step->getFadeInCurve(step));
    m_parameters.push_back(m_step->getFadeOutDuration(step));
    m_parameters.push_back(m_step->getFadeOutCurve(step));
}

// The channel comes first, since its parameters must exist to be listed. They go behind "current
// step", so indexes already in use keep their meaning: with 2 steps before, the new ones are 12 to
// 16.
void StepSequencer::appendStep()
{
    m_step->addChannel();
    appendStepParameters(m_step->getCount() - 1);
    m_step->reset();
}

void StepSequencer::watchTransport(const vardun::dsp::HostTimeInfo* time)
{
    // Missing time information counts as stopped, so playing reported after it is a new start.
    const bool playing = time && (time->flags & vardun::dsp::HostTimeInfo::kPlaying) != 0;
    if (playing == m_wasPlaying)
        return;
    m_wasPlaying = playing;
    if (playing)
        restart(time);
}

void StepSequencer::restart(const vardun::dsp::HostTimeInfo* time)
{
    // Loads the full length of step 0 first; the shift below then corrects it.
    m_step->reset();
    if (!time)
        return;
    const double position = time->ppqPos;
    // Truncation is towards zero, so a position of -0.25 gives -0.25: the first branch then
    // lengthens the step by a quarter of a quarter note, up to position 0. An infinite position
    // gives NaN and is left unaligned.
    const double fraction = position - std::trunc(position);
    if (fraction == 0.0 || !std::isfinite(fraction))
        return;
    // A host without tempo information reports 0: the translators' default tempo stands in.
    const double tempo = time->tempo > 0.0 && std::isfinite(time->tempo) ? time->tempo : SyncTranslator::kDefaultTempo;
    // Samples of four quarters: at 48000 Hz and tempo 120 this is 48 × 2000 = 96000, so a quarter
    // has 24000. A fraction of 0.25 shortens the step by 6000 samples, 0.75 lengthens it by 6000.
    const double wholeNote = (time->sampleRate / 1000.0) * (240000.0 / tempo);
    if (fraction < 0.5)
        m_step->shiftCountdown(-ValueTranslator::clampSamples(std::trunc(fraction * 0.25 * wholeNote)));
    else
        m_step->shiftCountdown(ValueTranslator::clampSamples(std::trunc((1.0 - fraction) * 0.25 * wholeNote)));
}

void StepSequencer::setSampleRate(float sampleRate)
{
    m_fixTime.setSampleRate(sampleRate);
    m_step->setSampleRate(sampleRate);
    m_syncTranslator->refreshSampleRate();
}

std::shared_ptr<parameter::Parameter> StepSequencer::getParameter(int index) const
{
    if (index < 0)
        throw std::out_of_range("StepSequencer::getParameter");
    return m_parameters.at(static_cast<std::size_t>(index));
}

template <class Archive>
void StepSequencer::serializeFields(Archive& ar, Step::StepChanged stepChanged)
{
    // The step stores its translator through a base class pointer, so the archive must know the
    // concrete classes beforehand.
    ar.template register_type<FixTimeValue>();
    ar.template register_type<SyncTranslator>();
    ar & m_parameters;
    ar & m_stepType;
    // Both translators come before the step, whose pointer refers back to one of them. The order
    // of these fields is the archive format.
    ar & m_fixTime;
    ar & m_syncTranslator;
    ar & m_step;
    if constexpr (Archive::is_loading::value) {
        const int count = m_step ? m_step->getCount() : 0;
        // Two single parameters and five per step: 4 steps need 22 entries.
        bool fits = m_step && m_syncTranslator && m_stepType && count >= kMinChannels && count <= kMaxChannels &&
                    m_parameters.size() == 2 + 5 * static_cast<std::size_t>(count) &&
                    std::none_of(m_parameters.begin(), m_parameters.end(), [](const auto& p) { return !p; });
        const ValueTranslator* translator = m_step ? m_step->getTranslator() : nullptr;
        // The loaded pointer must be one of this object's own translators; another address, or
        // null, is rejected.
        fits = fits && (translator == &m_fixTime || translator == m_syncTranslator.get());
        if (!fits)
            QEB_THROW(com::qebError::SerializationError, "step sequencer does not match its steps");
        // Callbacks and connections are not in the archive, so they are set up again. The play
        // state is not stored either: a freshly made sequencer takes the first playing block after
        // loading as a start.
        m_step->setStepChanged(std::move(stepChanged));
        connectStepType();
    }
}

template void StepSequencer::serializeFields(boost::archive::text_oarchive&, Step::StepChanged);
template void StepSequencer::serializeFields(boost::archive::text_iarchive&, Step::StepChanged);

}  // namespace processing
