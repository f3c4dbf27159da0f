/*
 * Plays the input and output step processors block by block through a ChannelRig and checks gains,
 * countdowns, events and parameter lists at exact sample positions. A fixture builds the host
 * first, then the step on it, then the rig on the step. Inputs are constant, so an output sample
 * shows both which channel is heard and its gain. The tests share one timing model: the first step
 * stays silent because nothing has faded it in, the next fades in over 441 samples, and a restart
 * fades step 0 in. The save tests play original and reloaded copy side by side.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChannelRig.h"
#include "StateArchive.h"
#include "SwitchEvents.h"
#include "processing/concreteAdapter/switches/InputStep.h"
#include "processing/concreteAdapter/switches/OutputStep.h"
#include "processing/node/ProcessAdapterNode.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/dsp/HostTimeInfo.h"

namespace {

using corvane::test::ArchivedHost;
using corvane::test::ChannelRig;
using corvane::test::SwitchEvents;
using processing::InputStep;
using processing::OutputStep;
using vardun::dsp::HostTimeInfo;

// Longer than a default fade of 441 samples, so the first block after a restart already reaches
// full gain.
constexpr int kBlock = 512;
// A default step at 44.1 kHz: (99 × 0.35 + 1) × 441 = 15721 samples of countdown, 15722 of step.
constexpr int kStepLength = 15722;

// Runs blocks and gathers channel 0 of one output.
std::vector<float> collect(ChannelRig& rig, int output, int samples)
{
    std::vector<float> out;
    // Whole blocks are run, so the result can be longer than asked for: 15722 + 1024 = 16746
    // samples become 33 blocks, 16896 samples, and the step has advanced by all of them.
    while (static_cast<int>(out.size()) < samples) {
        auto blocks = rig.run(kBlock);
        processing::Frames* block = blocks[static_cast<std::size_t>(output)];
        // An inactive output comes back as a null block. It is stored as zeros so that an index in
        // the result stays equal to the sample position.
        for (int i = 0; i < kBlock; ++i)
            out.push_back(block ? block->channel(0)[i] : 0.f);
    }
    return out;
}

// Two-input step on a stopped transport at 120 BPM. The inputs are held at 1 and 0.5 with the sign
// flipped on the second channel, so a settled 0.5 on channel 0 can only be input 2.
class InputStepRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_shared<ArchivedHost>(44100.f, kBlock);
        host->timeInfo().tempo = 120.0;
        host->timeInfo().sampleRate = 44100.0;
        step = processing::makeObject<InputStep>(host, 2);
        rig = std::make_unique<ChannelRig>(*step, kBlock);
        rig->fill(0, 1.f, -1.f);
        rig->fill(1, 0.5f, -0.5f);
    }

    // Changes the host's data only; the step notices at the next block it runs. A restart needs
    // the change from stopped to playing, so a first block that already finds the flag set counts
    // as a start too.
    void startTransport(double position)
    {
        host->timeInfo().ppqPos = position;
        host->timeInfo().flags |= HostTimeInfo::kPlaying;
    }

    std::shared_ptr<ArchivedHost> host;
    std::shared_ptr<InputStep> step;
    std::unique_ptr<ChannelRig> rig;
};

TEST(InputStep, ParametersAndNames)
{
    // The host is a temporary and gone after this statement, so names, texts and counts have to be
    // available without one.
    auto step = processing::makeObject<InputStep>(std::make_shared<ArchivedHost>(44100.f, kBlock), 2);
    // Two steps of five parameters each, between the step type and the current step: 2 × 5 + 2 =
    // 12. Within a step each fade's curve follows its duration, unlike the plain switch, which
    // lists both durations first.
    const std::vector<std::string> names = {
        "Step Type",          "Step 1 duration.",      "fade-in duration 1", "fade-in curve type 1",
        "fade-out duration 1", "fade-out curve type 1", "Step 2 duration.",   "fade-in duration 2",
        "fade-in curve type 2", "fade-out duration 2",  "fade-out curve type 2", "current step"};
    ASSERT_EQ(step->getNumParameters(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(step->getParameter(i)->getName(), names[static_cast<std::size_t>(i)]);
    EXPECT_THROW(step->getParameter(12), std::out_of_range);
    EXPECT_EQ(step->getParameter(0)->getDisplayText(), "fix");
    EXPECT_EQ(step->getName(), "StepInputAdapter");
    EXPECT_EQ(step->getInputNode(0)->getName(), "StepInputNode[1]");
    EXPECT_EQ(step->getInputNode(1)->getName(), "StepInputNode[2]");
    EXPECT_EQ(step->getOutputNode(0)->getName(), "StepInputAdapter OutputNode");
    for (int n : {0, 257})
        EXPECT_THROW(InputStep(std::make_shared<ArchivedHost>(), n), vardun::com::exceptions::IllegalArgumentException);
}

TEST_F(InputStepRun, SilentForTheFirstStepThenInputTwoFadesIn)
{
    // Listening begins before the first block, so the single event expected below also proves that
    // the silent first step reports nothing.
    SwitchEvents events(*step);
    const auto out = collect(*rig, 0, kStepLength + 1024);
    for (int i = 0; i < kStepLength; ++i)
        ASSERT_EQ(out[static_cast<std::size_t>(i)], 0.f) << i;
    // The last silent sample is the fade's start: it reaches full gain 441 samples after it.
    EXPECT_FLOAT_EQ(out[kStepLength + 220], 0.5f * 221.f / 441.f);
    // Index 16162 lies 441 samples after the fade's start at 15721, so the gain is 1 and input 2's
    // 0.5 comes through whole.
    EXPECT_FLOAT_EQ(out[kStepLength + 440], 0.5f);
    ASSERT_EQ(events.changes().size(), 1u);
    EXPECT_EQ(events.changes()[0], SwitchEvents::Change({true, 0}, {true, 1}));
}

TEST_F(InputStepRun, TransportStartRestartsOnTheQuarterNoteGrid)
{
    // A whole note at 120 BPM and 44.1 kHz is 88200 samples; a sixteenth of it is 5512.5.
    const struct {
        double position;
        int shift;
    } rows[] = {{3.25, -5512}, {3.75, 5512}, {4.0, 0}, {0.5, 11025}};
    // A quarter note is 22050 samples here. Position 3.25 is 0.25 past the nearest quarter, so the
    // countdown loses 5512 samples (5512.5 cut); 3.75 is 0.25 before the next one and gains as
    // many. At 0.5, halfway, the later quarter counts, which adds 11025.
    for (const auto& row : rows) {
        // Rebuilds host, step and rig for each row; otherwise the transport would still be playing
        // from the row before and no restart would happen.
        SetUp();
        rig->run(kBlock);  // stopped: no restart
        startTransport(row.position);
        rig->run(kBlock);
        // The restart reloads step 0 (15721), shifts it, then the block runs 512 samples of it.
        EXPECT_EQ(step->getSequencer().getStep().getCountdown(), 15721 + row.shift - kBlock) << row.position;
        EXPECT_EQ(step->getSequencer().getStep().getCurrent(), 0u);
        rig->run(kBlock);  // still playing: no second restart
        EXPECT_EQ(step->getSequencer().getStep().getCountdown(), 15721 + row.shift - 2 * kBlock) << row.position;
    }
}

TEST_F(InputStepRun, TheRestartFadesTheFirstInputIn)
{
    startTransport(0.0);
    // Here sample 0 is the fade's start with gain 0, so sample n has gain n / 441 and sample 441
    // is the first at full gain.
    const auto out = collect(*rig, 0, kBlock);
    EXPECT_FLOAT_EQ(out[220], 220.f / 441.f);
    EXPECT_FLOAT_EQ(out[441], 1.f);
}

TEST_F(InputStepRun, AnInactiveInputAddsNothingButItsGainFades)
{
    // The inactive input's fade is started by the restart and runs out during the silent block of
    // 512 samples. The first sample after reactivation is therefore at full gain instead of at the
    // start of a ramp.
    startTransport(0.0);
    rig->setInputActive(0, false);
    const auto silent = collect(*rig, 0, kBlock);
    EXPECT_EQ(silent[500], 0.f);
    rig->setInputActive(0, true);
    EXPECT_FLOAT_EQ(collect(*rig, 0, kBlock)[0], 1.f);
}

TEST_F(InputStepRun, AddingAnInputAppendsItsParametersAndRestarts)
{
    // Moves on to step 1 first, so the return to step 0 after addInput() can be seen.
    collect(*rig, 0, kStepLength + 1024);
    ASSERT_EQ(step->getSequencer().getStep().getCurrent(), 1u);
    auto node = step->addInput();
    EXPECT_EQ(node->getName(), "stepinput inputNode(4)");
    // The new step's five parameters go behind the existing twelve. "current step" keeps index 11
    // and is no longer last, so indices already in use stay valid.
    ASSERT_EQ(step->getNumParameters(), 17);
    EXPECT_EQ(step->getParameter(11)->getName(), "current step");
    EXPECT_EQ(step->getParameter(12)->getName(), "Step 3 duration.");
    EXPECT_EQ(step->getParameter(16)->getName(), "fade-out curve type 3");
    EXPECT_EQ(step->getSequencer().getStep().getCurrent(), 0u);
    // The rig was built around two inputs and has to take up the third before the next block.
    rig->sync();
    const auto out = collect(*rig, 0, kBlock);
    EXPECT_GT(out[441], 0.9f);  // input 1 back, faded in
}

TEST_F(InputStepRun, StepTypeSwitchesTheTextsAndKeepsTheRunningStep)
{
    rig->run(kBlock);
    // The countdown was loaded in fixed time. Switching the type changes what the duration texts
    // say at once but leaves the samples left in the running step alone.
    const int countdown = step->getSequencer().getStep().getCountdown();
    const std::string fixed = step->getParameter(1)->getDisplayText();
    step->getParameter(0)->setValue(0.5f);
    EXPECT_EQ(step->getParameter(0)->getDisplayText(), "sync");
    EXPECT_NE(step->getParameter(1)->getDisplayText(), fixed);
    EXPECT_EQ(step->getSequencer().getStep().getCountdown(), countdown);
    step->getParameter(0)->setValue(0.f);
    EXPECT_EQ(step->getParameter(1)->getDisplayText(), fixed);
}

TEST_F(InputStepRun, StateIsReadOnly)
{
    rig->run(kBlock);
    // Setting the state has no effect even after another block: the sequence alone decides it. An
    // inactive adapter node reports -1 instead of the current step.
    step->setState(1);
    rig->run(kBlock);
    EXPECT_EQ(step->getState(), 0);
    step->getAdapterNode()->setActive(false);
    EXPECT_EQ(step->getState(), -1);
}

TEST_F(InputStepRun, ABlockLongerThanItsBuffersNeverWritesPastThem)
{
    // Asks for 2048 samples from buffers of 512. The block is cut to 512, and the countdown falls
    // by those 512 only, so the sequence stays in step with the audio really produced.
    auto blocks = rig->run(4 * kBlock);
    EXPECT_EQ(blocks[0]->getLength(), kBlock);
    EXPECT_EQ(step->getSequencer().getStep().getCountdown(), 15721 - kBlock);
}

TEST_F(InputStepRun, ProcessingWithoutHostInformationIsRefused)
{
    auto orphan = processing::makeObject<InputStep>(std::make_shared<ArchivedHost>(), 2);
    ChannelRig orphanRig(*orphan, kBlock);
    // Its host is gone: ArchivedHost above was a temporary.
    EXPECT_THROW(orphanRig.run(kBlock), vardun::com::exceptions::IllegalStateException);
    // A change of host settings needs the host as much as processing does and is refused in the
    // same way.
    EXPECT_THROW(orphan->hostSettingsChanged(), vardun::com::exceptions::IllegalStateException);
}

TEST_F(InputStepRun, SavedMidSequenceAndLoadedPlaysOnIdentically)
{
    step->getParameter(6)->setValue(0.01f);  // step 2 short: 1/100 of the first
    collect(*rig, 0, kStepLength + 2 * kBlock);
    // The result has to stay in scope while the copy plays, because it holds the loaded host and
    // the step does not keep its host alive.
    auto reloaded = corvane::test::reloadState(host, step);
    auto copy = std::dynamic_pointer_cast<InputStep>(reloaded.processor);
    ASSERT_TRUE(copy);
    ChannelRig copyRig(*copy, kBlock);
    copyRig.fill(0, 1.f, -1.f);
    copyRig.fill(1, 0.5f, -0.5f);
    // Exact equality over 20480 samples, longer than a default step, so the comparison runs
    // through step changes as well as steady gain.
    const auto expected = collect(*rig, 0, 40 * kBlock);
    const auto actual = collect(copyRig, 0, 40 * kBlock);
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << i;
    EXPECT_EQ(copy->getParameter(0)->getDisplayText(), "fix");
    // Shows that the loaded step type parameter is connected again and not just carrying its
    // stored text.
    copy->getParameter(0)->setValue(1.f);
    EXPECT_EQ(copy->getParameter(0)->getDisplayText(), "sync");
}

// Three-output step fed with a constant 1 on channel 0, so a sample of an output's channel 0 is
// directly that output's gain.
class OutputStepRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_shared<ArchivedHost>(44100.f, kBlock);
        step = processing::makeObject<OutputStep>(host, 3);
        rig = std::make_unique<ChannelRig>(*step, kBlock);
        rig->fill(0, 1.f, -1.f);
    }

    std::shared_ptr<ArchivedHost> host;
    std::shared_ptr<OutputStep> step;
    std::unique_ptr<ChannelRig> rig;
};

TEST(OutputStep, ParametersAndNames)
{
    auto step = processing::makeObject<OutputStep>(std::make_shared<ArchivedHost>(44100.f, kBlock), 3);
    // Three steps of five parameters plus step type and current step: 3 × 5 + 2 = 17.
    ASSERT_EQ(step->getNumParameters(), 17);
    EXPECT_EQ(step->getParameter(11)->getName(), "Step 3 duration.");
    EXPECT_EQ(step->getParameter(16)->getName(), "current step");
    EXPECT_EQ(step->getName(), "StepOutputAdapter");
    EXPECT_EQ(step->getInputNode(0)->getName(), "StepOutputAdapter InputNode");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(step->getOutputNode(i)->getName(), "StepOutputode[" + std::to_string(i + 1) + "]");
}

TEST_F(OutputStepRun, FirstPassSilentThenOutputTwoFadesIn)
{
    SwitchEvents events(*step);
    // All three outputs are gathered from the same blocks. Calling collect() once per output would
    // advance the sequence each time and compare different stretches of it.
    std::vector<std::vector<float>> outs(3);
    while (static_cast<int>(outs[0].size()) < kStepLength + 1024) {
        auto blocks = rig->run(kBlock);
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < kBlock; ++i)
                outs[static_cast<std::size_t>(k)].push_back(blocks[static_cast<std::size_t>(k)]->channel(0)[i]);
    }
    for (int i = 0; i < kStepLength; ++i)
        ASSERT_EQ(outs[0][static_cast<std::size_t>(i)] + outs[1][static_cast<std::size_t>(i)], 0.f) << i;
    EXPECT_FLOAT_EQ(outs[1][kStepLength + 220], 221.f / 441.f);
    EXPECT_FLOAT_EQ(outs[1][kStepLength + 440], 1.f);
    EXPECT_EQ(outs[0][kStepLength + 441], 0.f);
    EXPECT_EQ(outs[2][kStepLength + 441], 0.f);
    ASSERT_EQ(events.changes().size(), 1u);
    // False marks the output side; the input step reports the same change with true.
    EXPECT_EQ(events.changes()[0], SwitchEvents::Change({false, 0}, {false, 1}));
}

TEST_F(OutputStepRun, AnInactiveOutputGetsNoBlock)
{
    rig->setOutputActive(1, false);
    auto blocks = rig->run(kBlock);
    // The null entry keeps its place in the list, so the other outputs are still found under their
    // own index.
    EXPECT_EQ(blocks[1], nullptr);
    EXPECT_NE(blocks[0], nullptr);
    EXPECT_NE(blocks[2], nullptr);
}

TEST_F(OutputStepRun, AddingAFourthOutputNumbersItFiveAndRestarts)
{
    collect(*rig, 0, kStepLength + 1024);
    ASSERT_EQ(step->getSequencer().getStep().getCurrent(), 1u);
    EXPECT_EQ(step->addOutput()->getName(), "StepOutput outputNode(5)");
    // Five parameters more than the 17 of three outputs. The step is back at 0 and fades the first
    // output in, while the new output stays silent until its turn.
    EXPECT_EQ(step->getNumParameters(), 22);
    EXPECT_EQ(step->getSequencer().getStep().getCurrent(), 0u);
    rig->sync();
    auto blocks = rig->run(kBlock);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_FLOAT_EQ(blocks[0]->channel(0)[441], 1.f);
    EXPECT_EQ(blocks[3]->channel(0)[441], 0.f);
}

TEST_F(OutputStepRun, SavedAndLoadedPlaysOnIdentically)
{
    collect(*rig, 0, kStepLength + 2 * kBlock);
    auto reloaded = corvane::test::reloadState(host, step);
    auto copy = std::dynamic_pointer_cast<OutputStep>(reloaded.processor);
    ASSERT_TRUE(copy);
    ChannelRig copyRig(*copy, kBlock);
    copyRig.fill(0, 1.f, -1.f);
    // The save happens after 16896 samples, 1174 past the change to output 2. Another 20480
    // samples take both copies through the change to output 3, at sample 31443 of the original.
    for (int b = 0; b < 40; ++b) {
        auto expected = rig->run(kBlock);
        auto actual = copyRig.run(kBlock);
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < kBlock; i += 7)
                ASSERT_EQ(actual[static_cast<std::size_t>(k)]->channel(1)[i],
                          expected[static_cast<std::size_t>(k)]->channel(1)[i])
                    << b << ":" << k << ":" << i;
    }
}

}  // namespace
