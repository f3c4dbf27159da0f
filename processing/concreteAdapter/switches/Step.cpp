/*
 * Runs a switch as a cyclic sequence: a sample countdown holds the current channel, and once it is
 * used up the next channel is selected and the countdown is reloaded from that step's duration
 * parameter through the translator in force. The block mixes cut a block into runs that share one
 * step, so clock and fades advance together. A change of step comes back from Switch::select
 * through onSelectionChanged, which informs the owner and the "current step" parameter. Durations
 * and m_stepCount must match the channel count: addChannel keeps them equal and loading checks it.
 */
#include "processing/concreteAdapter/switches/Step.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StateInputArchive.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/base/AudioThread.h"
#include "processing/concreteAdapter/switches/ValueTranslator.h"
#include "processing/parameter/Parameter.h"

namespace processing {

using parameter::Parameter;

// Switch is built first and rejects n below 1, so m_durations.front() exists below. Without a
// translator the countdown starts at 0, and the first clock sample already moves on.
Step::Step(ValueTranslator* translator, int n, float sampleRate) : Switch(n, sampleRate), m_translator(translator)
{
    m_stepCount = n;
    m_durations.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        fadeTo(i, 0.f);
        createDuration(i);
    }
    m_currentStep = Parameter::create(0);
    m_currentStep->setName("current step");
    m_countdown = translator ? translator->toSamples(m_durations.front()->getValue()) : 0;
}

Step::~Step() = default;

// The slot must exist in m_durations before the call. The text handler is connected before the
// default is set, so it is in place for that first value.
void Step::createDuration(int step)
{
    const std::string number = std::to_string(step + 1);
    auto p = Parameter::create(0);
    m_durations[static_cast<std::size_t>(step)] = p;
    p->setName("Step " + number + " duration.");
    p->setGroupText("State" + number);
    connectDurationText(step);
    p->setValue(kDefaultDuration);
}

void Step::connectDurationText(int step)
{
    // The writer asks for the translator when it runs instead of capturing one, so a later
    // setTranslator also governs texts connected earlier. Without a translator the text stays as
    // it was.
    const int text = m_texts.add(m_durations[static_cast<std::size_t>(step)], [this](Parameter& p, float value) {
        if (ValueTranslator* translator = getTranslator())
            p.setDisplayText(translator->toText(value));
    });
    m_durationTexts.emplace_back(m_durations[static_cast<std::size_t>(step)]->addValueChangedListener(
        [this, text](void*, float) { m_texts.show(text); }));
}

// A reload to 2 gives three samples: the one that selects the step, then 2 to 1 and 1 to 0. The
// call after that finds 0 and selects again.
void Step::advance()
{
    const std::int32_t a = m_countdown;
    if (a > 0) {
        m_countdown = a - 1;
        return;
    }
    // The modulo closes the cycle: with 4 steps, step 3 leads to (3 + 1) % 4 = 0. m_stepCount must
    // be above 0 here.
    select((getCurrent() + 1u) % static_cast<std::uint32_t>(m_stepCount));
    reloadCountdown();
}

// Works as well when step 0 is already current: select then fades it out and in again without
// reporting a change, and the countdown still starts afresh. The reload follows select because it
// reads the length of the current step.
void Step::reset()
{
    fadeTo(static_cast<int>(getCurrent()), 0.f);
    select(0);
    reloadCountdown();
    fadeTo(static_cast<int>(getCurrent()), 1.f);
}

void Step::reloadCountdown()
{
    ValueTranslator* translator = getTranslator();
    m_countdown = translator ? translator->toSamples(m_durations[getCurrent()]->getValue()) : 0;
}

void Step::shiftCountdown(std::int64_t samples) noexcept
{
    // Summed in 64 bits so that the 32-bit countdown cannot wrap. A countdown of 100 shifted by
    // -150 becomes -50, which the clock treats like 0: the next sample changes the step, and the
    // reload drops the excess.
    const std::int64_t shifted = static_cast<std::int64_t>(m_countdown) + samples;
    m_countdown = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        shifted, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void Step::mixInputs(const Frames* const* inputs, Frames& output, int n)
{
    n = std::clamp(n, 0, output.getLength());
    const int count = getCount();
    // An output that is also an input must not be cleared, or its samples would be lost before
    // they are mixed. It has to be the first input present, since addInputs writes that term over
    // the block instead of adding it.
    const bool over = std::find(inputs, inputs + count, &output) != inputs + count;
    float* outL = output.channel(0);
    float* outR = output.channel(1);
    if (!over) {
        std::fill(outL, outL + n, 0.f);
        std::fill(outR, outR + n, 0.f);
    }
    // With n = 8, a countdown of 3 and a next step of 10 samples, the runs are 3 (old step), 1
    // (the change) and 4, which leaves a countdown of 6 for the next block.
    for (int s = 0; s < n;) {
        const int run = stepFreeRun(n - s);
        addInputs(inputs, outL, outR, s, run, count, over ? &output : nullptr);
        s += run;
    }
}

// Here n is not clamped: the input must hold n samples, while spreadToOutputs limits the writing
// to the length of the outputs.
void Step::spreadInput(const float* inL, const float* inR, Frames* const* outputs, int n)
{
    const int count = getCount();
    for (int s = 0; s < n;) {
        const int run = stepFreeRun(n - s);
        spreadToOutputs(inL, inR, outputs, s, run, count);
        s += run;
    }
}

int Step::stepFreeRun(int remaining)
{
    // advance () only counts down while the countdown is above 0: that many samples can be mixed as
    // one run. Otherwise the sample that changes the step runs alone, after the change.
    if (m_countdown > 0) {
        const int run = std::min(remaining, static_cast<int>(m_countdown));
        m_countdown -= run;
        return run;
    }
    // The countdown is 0 or less here, so this call selects the next step and reloads; the fades
    // have their new targets before this one sample is mixed.
    advance();
    return 1;
}

void Step::refreshDurations()
{
    for (const auto& duration : m_durations)
        duration->setValue(duration->getValue());
}

void Step::applyStepType(Parameter& stepType, float value, ValueTranslator* fixed, ValueTranslator* sync)
{
    const bool synchronised = parameter::valueToIndex(value, 2) == 1;
    stepType.setDisplayText(synchronised ? "sync" : "fix");
    setTranslator(synchronised ? sync : fixed);
    // Must follow setTranslator, because the text writers ask for the translator in force when
    // they run.
    refreshDurations();
}

std::shared_ptr<Parameter> Step::getDurationParameter(int step) const
{
    // Tested before the cast, which would turn -1 into a huge index; at() catches indexes past the
    // end.
    if (step < 0)
        throw std::out_of_range("Step::getDurationParameter");
    return m_durations.at(static_cast<std::size_t>(step));
}

void Step::onSelectionChanged(std::uint32_t oldIndex, std::uint32_t newIndex)
{
    if (m_stepChanged)
        m_stepChanged(oldIndex, newIndex);
    // Empty after loading a version 0 archive. With 4 steps, index 2 is stored as 2 / 3, about
    // 0.667.
    if (m_currentStep) {
        // One step: 0 / 0, which the parameter stores as 0.
        m_currentStep->setValue(static_cast<float>(newIndex) / static_cast<float>(getCount() - 1));
        if (AudioThread::isCurrent())
            m_currentStepText.request();
        else
            showCurrentStep();
    }
}

// Reads the current step when it runs, not when it was requested, so a delayed call shows the step
// reached by then.
void Step::showCurrentStep()
{
    if (m_currentStep)
        m_currentStep->setDisplayText("step " + std::to_string(getCurrent() + 1));
}

void Step::addChannel()
{
    Switch::addChannel();
    const int k = getCount() - 1;
    // createDuration writes into an existing slot, so the empty one is added first.
    m_durations.emplace_back();
    createDuration(k);
    m_stepCount = getCount();
}

template <class Archive>
void Step::serialize(Archive& ar, const unsigned int version)
{
    ar & boost::serialization::base_object<Switch>(*this);
    // The atomic pointer goes through a plain local; on loading it is put in force further down,
    // once the counts have been checked.
    ValueTranslator* translator = getTranslator();
    if constexpr (Archive::is_loading::value) {
        // The fixed-time translator is the sequencer's member, written before by value: the state
        // reader lets this pointer refer back to it, and the sequencer checks the address read.
        const kel::processing::StateInputArchive::ValueReference member(ar);
        ar & translator;
    } else {
        ar & translator;
    }
    ar & m_stepCount;
    ar & m_countdown;
    ar & m_durations;
    if (version >= 1)
        ar & m_currentStep;
    if constexpr (Archive::is_loading::value) {
        // The clock takes the next step modulo the count: a step without steps cannot run.
        const bool fits = getCount() >= 1 && m_stepCount == getCount() && m_durations.size() == static_cast<std::size_t>(getCount()) &&
                          std::none_of(m_durations.begin(), m_durations.end(), [](const auto& p) { return !p; });
        if (!fits)
            QEB_THROW(com::qebError::SerializationError, "step durations do not match the step count");
        setTranslator(translator);
        // The listeners hold indexes into m_texts, so they are disconnected before those entries
        // go; both are then rebuilt for the loaded parameters.
        m_durationTexts.clear();
        m_texts.clear();
        for (int i = 0; i < getCount(); ++i)
            connectDurationText(i);
    }
}

template void Step::serialize(boost::archive::text_oarchive&, const unsigned int);
template void Step::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
