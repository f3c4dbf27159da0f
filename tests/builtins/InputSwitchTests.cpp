/*
 * Exercises a switch that plays one of several inputs and crossfades when the choice changes. The
 * fixture fills each input with its own constant, so an output sample tells which inputs
 * contribute and how far their fades have come. A new choice, by selector or by setState, is taken
 * at the start of the next block, which is why tests run a block before they look at the result.
 * Further tests cover inputs added later, changed host settings, and a switch saved in the middle
 * of a fade.
 */
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "ChannelRig.h"
#include "StateArchive.h"
#include "SwitchEvents.h"
#include "processing/concreteAdapter/switches/InputSwitch.h"
#include "processing/node/ProcessAdapterNode.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

using corvane::test::ArchivedHost;
using corvane::test::ChannelRig;
using corvane::test::SwitchEvents;
using processing::InputSwitch;

// Longer than the default fade of 441 samples, so one full block completes it.
constexpr int kBlock = 512;

// Three inputs at 44.1 kHz (fades of 10 ms = 441 samples), carrying 1, 0.5 and 0.25.
class InputSwitchRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_shared<ArchivedHost>(44100.f, kBlock);
        inputSwitch = processing::makeObject<InputSwitch>(host, 3);
        rig = std::make_unique<ChannelRig>(*inputSwitch, kBlock);
        // The two channels carry opposite signs, so a mix-up between them would show. The inputs
        // are filled once here and run() does not fill them again.
        rig->fill(0, 1.f, -1.f);
        rig->fill(1, 0.5f, -0.5f);
        rig->fill(2, 0.25f, -0.25f);
    }

    // Gives a reference to the first output block, not a copy, so read the samples before running
    // again.
    processing::Frames& run(int n = kBlock) { return *rig->run(n)[0]; }

    // The rig is declared last and so destroyed first, before the switch it was built on.
    std::shared_ptr<ArchivedHost> host;
    std::shared_ptr<InputSwitch> inputSwitch;
    std::unique_ptr<ChannelRig> rig;
};

// The selector comes first, followed by four parameters per input: 1 + 4 × 2 = 9. Parameters of
// the input with index k start at 1 + 4k.
TEST(InputSwitch, ParametersAndNames)
{
    auto inputSwitch = processing::makeObject<InputSwitch>(std::make_shared<ArchivedHost>(), 2);
    const char* names[] = {"switch selector",     "fade-in duration 1", "fade-in curve type 1",
                           "fade-out duration 1", "fade-out curve type 1", "fade-in duration 2",
                           "fade-in curve type 2", "fade-out duration 2", "fade-out curve type 2"};
    ASSERT_EQ(inputSwitch->getNumParameters(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(inputSwitch->getParameter(i)->getName(), names[i]);
    EXPECT_THROW(inputSwitch->getParameter(9), std::out_of_range);
    EXPECT_EQ(inputSwitch->getName(), "InputSwitch");
    ASSERT_EQ(inputSwitch->getNumInputNodes(), 2);
    EXPECT_EQ(inputSwitch->getInputNode(1)->getName(), "InputSwitch InputNode");
    EXPECT_EQ(inputSwitch->getOutputNode(0)->getName(), "InputSwitch OutputNode");
}

TEST(InputSwitch, CountsOutsideOneTo256AreRefused)
{
    auto host = std::make_shared<ArchivedHost>();
    for (int n : {0, -1, 257, 1 << 30})
        EXPECT_THROW(InputSwitch(host, n), vardun::com::exceptions::IllegalArgumentException) << n;
    EXPECT_EQ(InputSwitch(host, 256).getNumInputNodes(), 256);
}

TEST_F(InputSwitchRun, TheFirstInputFadesInFromTheStart)
{
    // No choice has been made yet: input 0 is current from the start and its fade-in begins with
    // the first sample.
    processing::Frames& out = run();
    EXPECT_EQ(out.channel(0)[0], 0.f);
    EXPECT_FLOAT_EQ(out.channel(0)[220], 220.f / 441.f);
    EXPECT_FLOAT_EQ(out.channel(1)[220], -220.f / 441.f);
    EXPECT_FLOAT_EQ(out.channel(0)[441], 1.f);
    EXPECT_FLOAT_EQ(out.channel(0)[511], 1.f);
}

// The value times the number of inputs, rounded down, is the index: 0.33 × 3 = 0.99 gives 0 and
// 0.34 × 3 = 1.02 gives 1. At 1 the product is 3, past the last input, so index 2 is kept.
TEST_F(InputSwitchRun, TheSelectorSplitsItsRangeIntoEqualParts)
{
    const struct {
        float value;
        std::uint32_t input;
    } rows[] = {{0.f, 0}, {0.33f, 0}, {0.34f, 1}, {0.66f, 1}, {0.67f, 2}, {0.7f, 2}, {1.f, 2}};
    for (const auto& row : rows) {
        inputSwitch->getSelector()->setValue(row.value);
        run();
        EXPECT_EQ(inputSwitch->getCurrent(), row.input) << row.value;
    }
}

TEST_F(InputSwitchRun, SwitchingCrossfadesAndReportsTheChange)
{
    // Brings the first input to full level; the listener is attached after that, so it records
    // just the change made below.
    run();
    SwitchEvents events(*inputSwitch);
    inputSwitch->getFadeOutDuration(0)->setValue(0.02f);  // 882 samples out, 441 in
    inputSwitch->getSelector()->setValue(0.5f);
    EXPECT_TRUE(events.changes().empty());  // taken at the next block
    processing::Frames& out = run();
    ASSERT_EQ(events.changes().size(), 1u);
    EXPECT_EQ(events.changes()[0], SwitchEvents::Change({true, 0}, {true, 1}));
    // Fade-out of input 1 and fade-in of input 2 start together from the block's first sample.
    EXPECT_FLOAT_EQ(out.channel(0)[0], 1.f);
    // The first input has fallen to about 0.75 and the second adds about 0.25. At sample 441 the
    // second is fully in while the first is still halfway out.
    EXPECT_FLOAT_EQ(out.channel(0)[220], (1.f - 220.f / 882.f) * 1.f + (220.f / 441.f) * 0.5f);
    EXPECT_FLOAT_EQ(out.channel(0)[441], 0.5f * 1.f + 0.5f);
    processing::Frames& later = run();
    // This is sample 1023 since the change, past the 882 of the fade-out, so the second input is
    // heard alone.
    EXPECT_FLOAT_EQ(later.channel(0)[511], 0.5f);
    EXPECT_FLOAT_EQ(later.channel(1)[511], -0.5f);
}

TEST_F(InputSwitchRun, AnInactiveInputAddsNothingButItsFadeRuns)
{
    rig->setInputActive(0, false);
    processing::Frames& silent = run();
    // With an active input the fade would be complete at sample 500 and give 1, so the 0 comes
    // from the input being away.
    EXPECT_EQ(silent.channel(0)[500], 0.f);
    rig->setInputActive(0, true);
    processing::Frames& out = run();
    EXPECT_FLOAT_EQ(out.channel(0)[0], 1.f);  // the fade-in ran while the input was away
}

TEST_F(InputSwitchRun, AddingAnInputNumbersItAndAppendsItsParameters)
{
    auto node = inputSwitch->addInput();
    // The number in the node name is the count of inputs before the call plus 2, here 3 + 2,
    // whereas the parameter names below use the input's own number, 4.
    EXPECT_EQ(node->getName(), "Inputswitch InputNode(5)");
    EXPECT_EQ(inputSwitch->getNumParameters(), 17);
    EXPECT_EQ(inputSwitch->getParameter(13)->getName(), "fade-in duration 4");
    EXPECT_EQ(inputSwitch->getParameter(16)->getName(), "fade-out curve type 4");
    // The rig was built for three inputs and has to take in the new one before its block can be
    // filled.
    rig->sync();
    rig->fill(3, 0.125f, 0.f);
    inputSwitch->setState(3);
    // Takes up the new state and lets both fades finish, so the next block starts with the fourth
    // input alone.
    run();
    EXPECT_FLOAT_EQ(run().channel(0)[0], 0.125f);
}

TEST(InputSwitch, AddingToTwoInputsNamesTheNodeFourAndAppendsParametersNineToTwelve)
{
    auto inputSwitch = processing::makeObject<InputSwitch>(std::make_shared<ArchivedHost>(), 2);
    EXPECT_EQ(inputSwitch->addInput()->getName(), "Inputswitch InputNode(4)");
    ASSERT_EQ(inputSwitch->getNumParameters(), 13);
    EXPECT_EQ(inputSwitch->getParameter(9)->getName(), "fade-in duration 3");
    EXPECT_EQ(inputSwitch->getParameter(12)->getName(), "fade-out curve type 3");
}

TEST_F(InputSwitchRun, StateFollowsTheNodeActivityAndWraps)
{
    inputSwitch->setState(5);  // 5 mod 3
    run();
    EXPECT_EQ(inputSwitch->getState(), 2);
    // An inactive node hides the chosen input: the state reads -1 rather than 2.
    inputSwitch->getAdapterNode()->setActive(false);
    EXPECT_EQ(inputSwitch->getState(), -1);
}

TEST_F(InputSwitchRun, ABlockLongerThanTheOutputNeverWritesPastIt)
{
    processing::Frames& out = run(4 * kBlock);
    EXPECT_EQ(out.getLength(), kBlock);
}

TEST_F(InputSwitchRun, HostSettingsResizeTheBlockAndRescaleTheFades)
{
    host->setBlockSize(1024);
    host->setSampleRate(48000.f);
    // The switch takes up new host values in this call, so both are set before it. 48000 Hz are 48
    // samples per millisecond.
    inputSwitch->hostSettingsChanged();
    EXPECT_EQ(inputSwitch->getOutputBlock().getLength(), 1024);
    EXPECT_FLOAT_EQ(inputSwitch->getSamplesPerMs(), 48.f);
    // A switch can be made without a host, but it then has nowhere to read the settings from and
    // throws.
    auto lost = processing::makeObject<InputSwitch>(std::shared_ptr<ArchivedHost>(), 2);
    EXPECT_THROW(lost->hostSettingsChanged(), vardun::com::exceptions::IllegalStateException);
}

TEST_F(InputSwitchRun, SavedMidFadeAndLoadedPlaysOnIdentically)
{
    run();
    inputSwitch->getSelector()->setValue(1.f);
    // Stops at 200 of the 441 samples, with one input still fading out and another fading in.
    run(200);
    auto reloaded = corvane::test::reloadState(host, inputSwitch);
    auto copy = std::dynamic_pointer_cast<InputSwitch>(reloaded.processor);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getNumParameters(), 13);
    EXPECT_EQ(copy->getCurrent(), 2u);
    ChannelRig copyRig(*copy, kBlock);
    // The new rig has input blocks of its own, which must carry the same constants for the outputs
    // to be comparable.
    copyRig.fill(0, 1.f, -1.f);
    copyRig.fill(1, 0.5f, -0.5f);
    copyRig.fill(2, 0.25f, -0.25f);
    // The first of these blocks contains the rest of the fades; the samples must match exactly,
    // not just closely.
    for (int b = 0; b < 3; ++b) {
        processing::Frames& expected = run();
        processing::Frames& actual = *copyRig.run(kBlock)[0];
        for (int i = 0; i < kBlock; ++i)
            ASSERT_EQ(actual.channel(0)[i], expected.channel(0)[i]) << b << ":" << i;
    }
    // The selector works on the loaded switch.
    copy->getSelector()->setValue(0.f);
    copyRig.run(kBlock);
    EXPECT_EQ(copy->getCurrent(), 0u);
}

}  // namespace
