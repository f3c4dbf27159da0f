#pragma once
// A switch that moves on by itself: its channels are steps, each with a duration parameter (0..1)
// that the translator in force turns into samples and into a display text, and a per-sample
// countdown selects the next step, cyclically, when the current one has run out. The input and
// output step processors own one (with a fixed-time and a tempo translator, which they own too),
// advance it once per sample and use its channel gains.
//
// Threads: advance, reset, addChannel and the mixes run on the audio thread or under the owner's
// lock. setTranslator may come from any thread (the step type handler): the pointer is swapped
// atomically and used from the next reload of the countdown. The owner keeps both translators alive
// as long as the step.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <boost/serialization/version.hpp>
#include <boost/signals2/connection.hpp>

#include "processing/base/HandOver.h"
#include "processing/concreteAdapter/switches/ChannelCount.h"
#include "processing/concreteAdapter/switches/Switch.h"
#include "processing/dspTools/ParameterTexts.h"

namespace processing {

class ValueTranslator;

class Step : public Switch {
public:
    /// Called with (old, new) step when the current step changed, on the thread that advanced.
    using StepChanged = std::function<void(std::uint32_t oldIndex, std::uint32_t newIndex)>;

    static constexpr float kDefaultDuration = 0.35f;

    /// n steps of duration 0.35, none faded in; the countdown is step 0's length. Throws
    /// vardun::com::exceptions::IllegalArgumentException for n below 1.
    Step(ValueTranslator* translator, int n, float sampleRate);
    ~Step() override;

    // --- Step clock (audio thread) ---------------------------------------------------------------
    /// One sample of the clock: when the countdown (before it is decremented) is 0 or less, the
    /// next step is selected and its length reloaded. A step of D samples thus lasts D + 1.
    void advance();
    /// Back to step 0, faded in.
    void reset();
    /// The countdown becomes the current step's length under the translator in force.
    void reloadCountdown();
    /// Lengthens (positive) or shortens (negative) the running step by `samples`, within the
    /// 32-bit range: the step processors align a restarted sequence to the tempo grid with it.
    void shiftCountdown(std::int64_t samples) noexcept;

    /// The input step's mix of n samples into `output`: per sample the clock runs first, then every
    /// step's gain is advanced and the present inputs (inputs[k] not null) are added with it.
    /// Samples beyond a block's length are not touched. `output` may be the block mixTarget chose
    /// among the inputs: the mix is then written over it. Audio thread; allocates nothing.
    void mixInputs(const Frames* const* inputs, Frames& output, int n);
    /// The output step's spread of n samples of the input to the outputs (outputs[k] not null; up
    /// to each block's length): per sample the clock runs first, then every step's gain is advanced
    /// and the present outputs get gain × input; one output may be the input block itself (see
    /// Switch::spreadToOutputs). Audio thread; allocates nothing.
    void spreadInput(const float* inL, const float* inR, Frames* const* outputs, int n);

    // --- Durations and translator ---------------------------------------------------------------
    /// Sets every duration to its own value again, so that the display texts follow the
    /// translator in force. The countdown is left alone.
    void refreshDurations();
    void setTranslator(ValueTranslator* translator) noexcept { m_translator.store(translator); }
    ValueTranslator* getTranslator() const noexcept { return m_translator.load(); }
    /// The step type handler of the step processors: valueToIndex (value, 2) 0 shows "fix" on
    /// `stepType` and uses `fixed`, 1 shows "sync" and uses `sync`; then refreshDurations.
    void applyStepType(parameter::Parameter& stepType, float value, ValueTranslator* fixed, ValueTranslator* sync);

    /// Throws std::out_of_range beyond the steps.
    std::shared_ptr<parameter::Parameter> getDurationParameter(int step) const;
    /// "current step": current ÷ (count − 1), shown as "step " and the number from 1. Empty after
    /// loading a step stored before it existed.
    std::shared_ptr<parameter::Parameter> getCurrentStepParameter() const { return m_currentStep; }
    void setStepChanged(StepChanged callback) { m_stepChanged = std::move(callback); }

    std::int32_t getStepCount() const noexcept { return m_stepCount; }
    std::int32_t getCountdown() const noexcept { return m_countdown; }

    // --- Switch ----------------------------------------------------------------------------------
    /// Publishes the change through the callback and the "current step" parameter, whose text
    /// ("step " and the number) is written from the hand-over thread when this runs on the audio
    /// thread.
    void onSelectionChanged(std::uint32_t oldIndex, std::uint32_t newIndex) override;
    /// One more channel and its duration; the step count follows (owners do not change it).
    void addChannel() override;

    /// Class version 1: switch part, translator (a pointer to an object the owner wrote before),
    /// step count, countdown, durations, and from version 1 "current step".
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    Step() = default;  // archives only

    void createDuration(int step);
    void connectDurationText(int step);
    void showCurrentStep();
    /// Runs the clock over the next samples that share one step (at most `remaining`, at least 1)
    /// and returns how many: the clock's per-sample steps, taken a run at a time.
    int stepFreeRun(int remaining);

    std::atomic<ValueTranslator*> m_translator{nullptr};
    std::int32_t m_stepCount = 0;
    std::int32_t m_countdown = 0;
    std::vector<std::shared_ptr<parameter::Parameter>> m_durations;
    std::shared_ptr<parameter::Parameter> m_currentStep;
    StepChanged m_stepChanged;
    // The duration texts need the translator of this step: their handlers end with it.
    ParameterTexts m_texts{kMaxChannels};
    std::vector<boost::signals2::scoped_connection> m_durationTexts;
    HandOver m_currentStepText{[this] { showCurrentStep(); }};  // last: ends first
};

}  // namespace processing

BOOST_CLASS_VERSION(processing::Step, 1)
