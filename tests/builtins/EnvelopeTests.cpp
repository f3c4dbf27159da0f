/*
 * Checks an envelope trigger that listens to its audio input, opens and closes a gate on the
 * level, and answers with a parameter value instead of sound. A fixture holds the host, the
 * trigger and a rig that pushes blocks through it; its tests set envelope parameters, run blocks,
 * then read stage, value and fade back from the same envelope. Tests that need other rates or
 * block sizes build their own host and trigger. Near the end the trigger goes through an archive:
 * one copy must keep step with its original, and one load must fail for want of host information.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessorRig.h"
#include "StateArchive.h"
#include "processing/concreteAdapter/ADSRTrigger.h"
#include "processing/dspTools/ADSR.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

using corvane::test::ArchivedHost;
using corvane::test::ProcessorRig;
using processing::ADSR;
using processing::ADSRTrigger;

// At 1000 Hz a duration value of 0.01 lasts 0.01 × 1000 × 5 = 50 samples; blocks of 100 samples.
class EnvelopeRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_shared<ArchivedHost>(1000.f, 100);
        trigger = processing::makeObject<ADSRTrigger>(host);
        rig = std::make_unique<ProcessorRig>(*trigger, 100);
        // The default duration of 0.2 would be 1 s, at 1000 Hz 1000 samples or ten blocks per
        // stage; the short value lets a few blocks reach the later stages.
        for (int stage = 0; stage < ADSR::kNumStages; ++stage)
            envelope().getDuration(stage)->setValue(0.01f);
        // The default hold of 0.1 s would be 100 samples here and keep the gate open for a whole
        // block after the input stops. At 0 a silent block shows the release by its end.
        envelope().getHold()->setValue(0.f);
    }

    ADSR& envelope() { return trigger->getEnvelope(); }

    void setInput(float level)
    {
        for (int i = 0; i < 100; ++i) {
            rig->input().channel(0)[i] = level;
            rig->input().channel(1)[i] = level;
        }
    }

    // Runs `blocks` blocks of a constant level and returns the envelope stage after them.
    int run(float level, int blocks = 1)
    {
        for (int b = 0; b < blocks; ++b) {
            setInput(level);
            // Whatever comes in, the trigger gives out silence: its result leaves through the
            // envelope and the output parameter. Each run therefore checks this too, so a test
            // that calls run() needs no check of its own.
            processing::Frames* out = rig->run(100);
            for (int i = 0; i < 100; ++i)
                EXPECT_EQ(out->channel(0)[i] + out->channel(1)[i], 0.f);
        }
        return envelope().getStage();
    }

    // Members are destroyed in reverse order, so the rig, which was built on a reference to the
    // trigger, goes before the trigger. Keep it declared last.
    std::shared_ptr<ArchivedHost> host;
    std::shared_ptr<ADSRTrigger> trigger;
    std::unique_ptr<ProcessorRig> rig;
};

// Parameters lie in groups of three per stage: the level at 3 × stage, then the duration, then the
// slope type. The decay duration, for example, is at 3 × 1 + 1 = 4. Threshold and hold follow the
// four groups at 12 and 13.
TEST(Envelope, FourteenParametersInStageOrderWithTheirTexts)
{
    auto host = std::make_shared<ArchivedHost>(44100.f, 512);
    auto trigger = processing::makeObject<ADSRTrigger>(host);
    ASSERT_EQ(trigger->getNumParameters(), 14);
    const std::vector<std::string> names = {
        "attack level",  "attack duration",  "attack slope type",  "decay level",   "decay duration",
        "decay slope type", "sustain level", "sustain duration", "sustain slope type", "release level",
        "release duration", "release slope type", "trigger_threshold", "trigger_hold"};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(trigger->getParameter(i)->getName(), names[static_cast<std::size_t>(i)]) << i;
    // An index past either end gives an empty pointer; InputSwitch differs here, as its
    // getParameter throws std::out_of_range.
    EXPECT_FALSE(trigger->getParameter(14));
    EXPECT_FALSE(trigger->getParameter(-1));

    const std::vector<float> levels = {1.f, 0.75f, 0.5f, 0.f};
    for (int stage = 0; stage < 4; ++stage) {
        auto level = trigger->getParameter(3 * stage);
        auto duration = trigger->getParameter(3 * stage + 1);
        auto slope = trigger->getParameter(3 * stage + 2);
        EXPECT_FLOAT_EQ(level->getValue(), levels[static_cast<std::size_t>(stage)]);
        EXPECT_EQ(level->getIndex(), stage);
        // 0.2 × 5 = 1 s, the same factor 5 that turns durations into samples in the fixture.
        EXPECT_FLOAT_EQ(duration->getValue(), 0.2f);
        EXPECT_EQ(duration->getDisplayText(), "1.000");
        EXPECT_EQ(duration->getUnitText(), " s");
        EXPECT_EQ(slope->getDisplayText(), "type 1");
        EXPECT_EQ(slope->getGroupText(), level->getGroupText());
    }
    EXPECT_EQ(trigger->getParameter(0)->getGroupText(), "attack");
    EXPECT_FLOAT_EQ(trigger->getParameter(12)->getValue(), 0.001f);
    auto hold = trigger->getParameter(13);
    // On a fresh hold parameter the two getters differ: the display text is empty until a value
    // change runs the handler, while getDisplay already gives the number.
    EXPECT_EQ(hold->getDisplayText(), "");
    EXPECT_EQ(hold->getDisplay(), "0.100");
    EXPECT_EQ(hold->getUnitText(), "s");
    EXPECT_EQ(trigger->getEnvelope().getMode()->getName(), "mode");
    // A new envelope rests in release at 0, so the gate counts as shut before the first block.
    EXPECT_EQ(trigger->getEnvelope().getStage(), ADSR::kRelease);
    EXPECT_EQ(trigger->getEnvelope().getValue(), 0.f);

    auto output = trigger->getOutParameter(0);
    EXPECT_EQ(output->getName(), "ADSR Output");
    EXPECT_TRUE(output->isOutput());
    // Index 7 gives the same object as index 0: an index beyond the one output is not refused.
    EXPECT_EQ(trigger->getOutParameter(7), output);
    EXPECT_EQ(trigger->getName(), "ADSRTrigger");
    EXPECT_EQ(trigger->getInputNode(0)->getName(), "ADSRTrigger InputNode");
    EXPECT_EQ(trigger->getOutputNode(0)->getName(), "ADSRTrigger OutputNode");
}

TEST(Envelope, HandlersWriteTheTexts)
{
    auto trigger = processing::makeObject<ADSRTrigger>(std::make_shared<ArchivedHost>());
    ADSR& envelope = trigger->getEnvelope();
    // Six types share the range from 0 to 1 evenly: 0.5 × 6 = 3 is shown as type 4, and 0.99 × 6 =
    // 5.94 falls in the sixth part, type 6. At 1 the product is 6, one past the last part, and
    // type 6 has to stay.
    const struct {
        float value;
        const char* text;
    } slopes[] = {{0.f, "type 1"}, {0.5f, "type 4"}, {0.99f, "type 6"}, {1.f, "type 6"}};
    for (const auto& row : slopes) {
        envelope.getSlopeType(2)->setValue(row.value);
        EXPECT_EQ(envelope.getSlopeType(2)->getDisplayText(), row.text) << row.value;
    }
    envelope.getDuration(1)->setValue(0.5f);
    EXPECT_EQ(envelope.getDuration(1)->getDisplayText(), "2.500");
    envelope.getHold()->setValue(0.2f);
    EXPECT_EQ(envelope.getHold()->getDisplayText(), "1.000");
    envelope.getMode()->setValue(0.7f);
    EXPECT_EQ(envelope.getMode()->getUnitText(), "relative");
    envelope.getMode()->setValue(0.2f);
    EXPECT_EQ(envelope.getMode()->getUnitText(), "absolute");
    // A slope type chooses the curve of the one fade, whichever stage it belongs to.
    envelope.getSlopeType(3)->setValue(0.5f);
    envelope.next();
    // The curve counts from 0 and the text from 1, so type 4 is curve 3.
    EXPECT_EQ(envelope.getFade().getCurveType(), 3);
}

// The threshold keeps its default of 0.001 here, so an input of 0.0005 is not silent but still too
// weak to open the gate.
TEST_F(EnvelopeRun, SilenceNeverOpensTheGate)
{
    EXPECT_EQ(run(0.f, 50), ADSR::kRelease);
    EXPECT_EQ(envelope().getValue(), 0.f);
    EXPECT_EQ(trigger->getOutParameter(0)->getValue(), 0.f);
    // Below the threshold the gate stays shut as well.
    EXPECT_EQ(run(0.0005f, 5), ADSR::kRelease);
}

TEST_F(EnvelopeRun, StagesFollowTheGate)
{
    EXPECT_EQ(run(0.5f), ADSR::kAttack);
    EXPECT_EQ(run(0.5f), ADSR::kDecay);
    // Decay falls from the attack level 1 towards 0.75, so a value above 0.75 shows that its fade
    // is still under way after this block.
    EXPECT_GT(envelope().getValue(), 0.75f);
    EXPECT_EQ(run(0.5f), ADSR::kSustain);
    EXPECT_FLOAT_EQ(envelope().getValue(), 0.5f);
    EXPECT_EQ(run(0.5f, 5), ADSR::kSustain);
    EXPECT_EQ(run(0.f), ADSR::kRelease);
    // The block before shows the stage change; this one gives the release time to finish, so that
    // the value is exactly 0.
    run(0.f);
    EXPECT_EQ(envelope().getValue(), 0.f);
    EXPECT_EQ(run(0.5f), ADSR::kAttack);
    EXPECT_FLOAT_EQ(envelope().getLastLevel(), 0.5f);
}

TEST_F(EnvelopeRun, HoldKeepsTheGateOpenAfterTheInputStops)
{
    envelope().getHold()->setValue(0.1f);  // 0.1 × 1000 × 5 = 500 samples, five blocks
    run(0.5f);
    // After a loud block the counter stands at its full length; it runs down once the input falls
    // below the threshold.
    EXPECT_EQ(envelope().getHoldCounter(), 500);
    // Five silent blocks use up just the 500 samples, and the release shows in the sixth. The
    // stage before that is left open, because the envelope moves on through its stages during the
    // hold.
    EXPECT_NE(run(0.f, 5), ADSR::kRelease);
    EXPECT_EQ(run(0.f), ADSR::kRelease);
}

TEST_F(EnvelopeRun, ALevelBendsOnlyTheRunningStage)
{
    // With the short default of the fixture the decay would be over before the levels are changed
    // below.
    envelope().getDuration(ADSR::kDecay)->setValue(0.2f);  // 1000 samples
    run(0.5f, 2);
    ASSERT_EQ(envelope().getStage(), ADSR::kDecay);
    const float position = envelope().getFade().getPosition();
    // Sustain is not running yet, so its new level must leave the target of the current fade at
    // 0.75.
    envelope().getLevel(ADSR::kSustain)->setValue(0.1f);
    run(0.5f);
    EXPECT_FLOAT_EQ(envelope().getFade().getTarget(), 0.75f);
    // The running stage takes its new level at once. The fade keeps its position, as retarget does
    // in the fade tests, and has moved on by the two blocks of 100 samples run since it was noted.
    envelope().getLevel(ADSR::kDecay)->setValue(0.2f);
    run(0.5f);
    EXPECT_FLOAT_EQ(envelope().getFade().getTarget(), 0.2f);
    EXPECT_FLOAT_EQ(envelope().getFade().getPosition(), position + 200.f);  // not restarted
}

// Samples are added up block by block and compared with 2048: 4 × 512 = 2048 is just enough, 20 ×
// 100 = 2000 is not, and block 21 brings 2100. A block gives at most one refresh, so three blocks
// of 4096 give three and not six.
TEST(EnvelopeOutput, RefreshedOnceAtLeast2048SamplesHavePassed)
{
    const struct {
        int block;
        int blocks;
        int refreshes;
    } rows[] = {{512, 3, 0}, {512, 4, 1}, {512, 8, 2}, {100, 20, 0}, {100, 21, 1}, {4096, 3, 3}};
    for (const auto& row : rows) {
        auto host = std::make_shared<ArchivedHost>(44100.f, row.block);
        auto trigger = processing::makeObject<ADSRTrigger>(host);
        ProcessorRig rig(*trigger, row.block);
        int refreshes = 0;
        auto output = trigger->getOutParameter(0);
        auto connection = output->addValueChangedListener([&](void*, float) { ++refreshes; });
        for (int b = 0; b < row.blocks; ++b) {
            for (int i = 0; i < row.block; ++i)
                rig.input().channel(0)[i] = rig.input().channel(1)[i] = 0.5f;
            rig.run(row.block);
        }
        // The listener writes to a local variable that is destroyed before the trigger, so it is
        // cut off first.
        connection.disconnect();
        EXPECT_EQ(refreshes, row.refreshes) << row.block << " x " << row.blocks;
        if (row.refreshes > 0) {
            EXPECT_EQ(output->getUnitText(), "_a");
            EXPECT_GT(output->getValue(), 0.f);
        }
    }
}

TEST_F(EnvelopeRun, SavedAndLoadedRunsOnWhereItWas)
{
    // A long decay makes sure that the state is saved in the middle of a fade.
    envelope().getDuration(ADSR::kDecay)->setValue(0.2f);
    envelope().getSlopeType(0)->setValue(0.3f);
    run(0.5f, 2);
    auto reloaded = corvane::test::reloadState(host, trigger);
    auto copy = std::dynamic_pointer_cast<ADSRTrigger>(reloaded.processor);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getNumParameters(), 14);
    EXPECT_EQ(copy->getEnvelope().getStage(), ADSR::kDecay);
    EXPECT_EQ(copy->getEnvelope().getDuration(ADSR::kDecay)->getDisplayText(), "1.000");
    ProcessorRig copyRig(*copy, 100);
    // Eight loud blocks carry the decay on and four silent ones shut the gate. Values are compared
    // exactly, so a piece of running state left out of the archive would show as a difference.
    for (int b = 0; b < 12; ++b) {
        for (ProcessorRig* r : {rig.get(), &copyRig})
            for (int i = 0; i < 100; ++i)
                r->input().channel(0)[i] = r->input().channel(1)[i] = b < 8 ? 0.5f : 0.f;
        rig->run(100);
        copyRig.run(100);
        EXPECT_EQ(copy->getEnvelope().getValue(), envelope().getValue()) << b;
        EXPECT_EQ(copy->getEnvelope().getStage(), envelope().getStage()) << b;
    }
    // The handlers work again on the loaded parameters.
    copy->getEnvelope().getHold()->setValue(0.4f);
    EXPECT_EQ(copy->getEnvelope().getHold()->getDisplayText(), "2.000");
}

TEST(EnvelopeArchive, ReadingWithoutHostInformationIsRefused)
{
    auto host = std::make_shared<ArchivedHost>();
    auto trigger = processing::makeObject<ADSRTrigger>(host);
    // The trigger does not keep its host alive, so after this it is saved without one. The other
    // host handed to saveState does not take its place.
    host.reset();
    const std::string text = corvane::test::saveState(std::make_shared<ArchivedHost>(), trigger);
    try {
        corvane::test::loadState(text);
        FAIL() << "loaded without host information";
    } catch (const vardun::com::exceptions::IllegalStateException& e) {
        EXPECT_STREQ(e.what(), "Hostinfo == NULL");
    }
}

}  // namespace
