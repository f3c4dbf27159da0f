/*
 * Drives an output switch block by block and checks which output carries the input and at what
 * gain, down to single samples. The fixture builds a three-output switch and fills the rig's input
 * once; the tests then move the selector, run a block and read the outputs. A 441-sample fade fits
 * in one 512-sample block, so index 220 lies about halfway up a ramp, index 511 past its end, and
 * the first sample of the next block tells whether the gain carried over. Later tests add an
 * output, reload the switch from an archive and move the selector from a second thread.
 */
#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "ChannelRig.h"
#include "StateArchive.h"
#include "SwitchEvents.h"
#include "processing/concreteAdapter/switches/OutputSwitch.h"
#include "processing/node/ProcessAdapterNode.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

using corvane::test::ArchivedHost;
using corvane::test::ChannelRig;
using corvane::test::SwitchEvents;
using processing::OutputSwitch;

constexpr int kBlock = 512;

// Three outputs at 44.1 kHz (fades of 441 samples); the input carries 1 left and -1 right.
class OutputSwitchRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_shared<ArchivedHost>(44100.f, kBlock);
        outputSwitch = processing::makeObject<OutputSwitch>(host, 3);
        rig = std::make_unique<ChannelRig>(*outputSwitch, kBlock);
        rig->fill(0, 1.f, -1.f);
    }

    std::shared_ptr<ArchivedHost> host;
    std::shared_ptr<OutputSwitch> outputSwitch;
    // Declared last, so it is destroyed before the switch it was built on.
    std::unique_ptr<ChannelRig> rig;
};

TEST(OutputSwitch, ParametersAndNames)
{
    auto outputSwitch = processing::makeObject<OutputSwitch>(std::make_shared<ArchivedHost>(), 2);
    // One selector plus four parameters per output: 1 + 4 * 2 = 9. Output 1 takes indices 1 to 4
    // and output 2 takes 5 to 8, which fits the names expected at 2 and 7.
    ASSERT_EQ(outputSwitch->getNumParameters(), 9);
    EXPECT_EQ(outputSwitch->getParameter(0)->getName(), "switch selector");
    EXPECT_EQ(outputSwitch->getParameter(2)->getName(), "fade-in curve type 1");
    EXPECT_EQ(outputSwitch->getParameter(7)->getName(), "fade-out duration 2");
    EXPECT_THROW(outputSwitch->getParameter(9), std::out_of_range);
    EXPECT_EQ(outputSwitch->getInputNode(0)->getName(), "OutputSwitch InputNode");
    EXPECT_EQ(outputSwitch->getOutputNode(1)->getName(), "OutputSwitch OutputNode");
    // Built directly rather than through makeObject, so the exception comes straight from the
    // constructor.
    for (int n : {0, 257})
        EXPECT_THROW(OutputSwitch(std::make_shared<ArchivedHost>(), n), vardun::com::exceptions::IllegalArgumentException);
}

TEST_F(OutputSwitchRun, OutputOneFadesInAndTheOthersStaySilent)
{
    auto out = rig->run(kBlock);
    ASSERT_TRUE(out[0] && out[1] && out[2]);
    // The fade is linear: sample n has gain n / 441, so sample 220 stands at about 0.499.
    EXPECT_FLOAT_EQ(out[0]->channel(0)[220], 220.f / 441.f);
    EXPECT_FLOAT_EQ(out[0]->channel(1)[511], -1.f);
    EXPECT_EQ(out[1]->channel(0)[511], 0.f);
    EXPECT_EQ(out[2]->channel(0)[511], 0.f);
}

TEST_F(OutputSwitchRun, SelectorPointSevenOfThreeCrossfadesToOutputThree)
{
    // This block lets output 1 finish its opening fade, so the crossfade below starts from full
    // gain.
    rig->run(kBlock);
    SwitchEvents events(*outputSwitch);
    // The selector is scaled by the number of outputs and cut to an index: 0.7 * 3 = 2.1 gives
    // index 2, the third output.
    outputSwitch->getSelector()->setValue(0.7f);
    auto out = rig->run(kBlock);
    EXPECT_EQ(outputSwitch->getCurrent(), 2u);
    ASSERT_EQ(events.changes().size(), 1u);
    EXPECT_EQ(events.changes()[0], SwitchEvents::Change({false, 0}, {false, 2}));
    // During the crossfade both carry the input, one going down and one coming up.
    EXPECT_FLOAT_EQ(out[0]->channel(0)[220], 1.f - 220.f / 441.f);
    EXPECT_FLOAT_EQ(out[2]->channel(0)[220], 220.f / 441.f);
    EXPECT_EQ(out[1]->channel(0)[220], 0.f);
    out = rig->run(kBlock);
    EXPECT_EQ(out[0]->channel(0)[0], 0.f);
    EXPECT_FLOAT_EQ(out[2]->channel(0)[0], 1.f);
    // The top of the range would give 1 * 3 = 3, one past the last index; the switch has to stay
    // on 2.
    outputSwitch->getSelector()->setValue(1.f);
    rig->run(kBlock);
    EXPECT_EQ(outputSwitch->getCurrent(), 2u);
}

TEST_F(OutputSwitchRun, AnInactiveOutputGetsNoBlockWhileItsGainFades)
{
    // Output 1 is still the current one while inactive: it gets null instead of a block, but its
    // gain runs on through the 441 samples. Once active again it therefore starts at 1, not at the
    // foot of a new fade.
    rig->setOutputActive(0, false);
    auto out = rig->run(kBlock);
    EXPECT_EQ(out[0], nullptr);
    EXPECT_NE(out[1], nullptr);
    rig->setOutputActive(0, true);
    out = rig->run(kBlock);
    EXPECT_FLOAT_EQ(out[0]->channel(0)[0], 1.f);
}

TEST(OutputSwitch, ASingleActiveOutputGetsTheInputScaledByItsOwnGain)
{
    // The usual wiring: one output connected. Output 1 is current (fading in), the others silent.
    const struct {
        int active;
        float left220;
        float right511;
    } cases[] = {{0, 220.f / 441.f, -1.f}, {1, 0.f, 0.f}, {2, 0.f, 0.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.active);
        auto host = std::make_shared<ArchivedHost>(44100.f, kBlock);
        auto outputSwitch = processing::makeObject<OutputSwitch>(host, 3);
        ChannelRig rig(*outputSwitch, kBlock);
        rig.fill(0, 1.f, -1.f);
        for (int k = 0; k < 3; ++k)
            rig.setOutputActive(k, k == c.active);
        const auto active = static_cast<std::size_t>(c.active);
        auto out = rig.run(kBlock);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(out[k] != nullptr, k == active) << k;
        ASSERT_NE(out[active], nullptr);
        EXPECT_FLOAT_EQ(out[active]->channel(0)[220], c.left220);
        EXPECT_FLOAT_EQ(out[active]->channel(1)[511], c.right511);
        // Nothing is left behind on the switch's own node for the next block.
        EXPECT_EQ(outputSwitch->getAdapterNode()->getStackSize(), 0);
        out = rig.run(kBlock);
        ASSERT_NE(out[active], nullptr);
        // Output 1 ended its fade in the block before, so it opens at full gain; the other two are
        // not selected and stay at 0.
        EXPECT_FLOAT_EQ(out[active]->channel(0)[0], c.active == 0 ? 1.f : 0.f);
    }
}

TEST_F(OutputSwitchRun, AddingAnOutputKeepsTheSelection)
{
    rig->run(kBlock);
    auto node = outputSwitch->addOutput();
    EXPECT_EQ(node->getName(), "outputswitch outputNode(5)");
    // Four more parameters for each output: 1 + 4 * 4 = 17.
    EXPECT_EQ(outputSwitch->getNumParameters(), 17);
    // The rig was built for three outputs, so it is synced before the next run, which then returns
    // four blocks.
    rig->sync();
    auto out = rig->run(kBlock);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(outputSwitch->getCurrent(), 0u);
    EXPECT_FLOAT_EQ(out[0]->channel(0)[0], 1.f);
    EXPECT_EQ(out[3]->channel(0)[511], 0.f);
    outputSwitch->setState(3);
    rig->run(kBlock);
    EXPECT_EQ(outputSwitch->getState(), 3);
}

TEST_F(OutputSwitchRun, LoadedSwitchKeepsItsOutputWithoutANewFade)
{
    outputSwitch->getSelector()->setValue(0.5f);
    // The first block holds the crossfade to index 1 (0.5 * 3 = 1.5), the second runs at settled
    // gains, so the state is saved with no fade under way.
    rig->run(kBlock);
    rig->run(kBlock);
    auto reloaded = corvane::test::reloadState(host, outputSwitch);
    auto copy = std::dynamic_pointer_cast<OutputSwitch>(reloaded.processor);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getCurrent(), 1u);
    ChannelRig copyRig(*copy, kBlock);
    copyRig.fill(0, 1.f, -1.f);
    auto out = copyRig.run(kBlock);
    // A new fade would start at 0 here; full gain at sample 0 shows that the copy resumed the
    // saved gains.
    EXPECT_FLOAT_EQ(out[1]->channel(0)[0], 1.f);
    EXPECT_EQ(out[0]->channel(0)[0], 0.f);
    copy->getSelector()->setValue(0.f);
    copyRig.run(kBlock);
    EXPECT_EQ(copy->getCurrent(), 0u);
}

TEST_F(OutputSwitchRun, SelectionsFromAnotherThreadArriveWhole)
{
    std::atomic<bool> stop{false};
    std::thread mover([&] {
        for (int i = 0; !stop; ++i) {
            // The three values are 0.1, 0.43 and 0.77; times 3 they fall inside indices 0, 1 and
            // 2, clear of the borders where rounding could tip the choice.
            outputSwitch->getSelector()->setValue((i % 3) / 3.f + 0.1f);
            const int state = outputSwitch->getState();
            ASSERT_TRUE(state >= 0 && state < 3) << state;
        }
    });
    for (int b = 0; b < 200; ++b) {
        auto out = rig->run(kBlock);
        for (int s = 0; s < kBlock; s += 37) {
            float sum = 0.f;
            for (auto* block : out)
                sum += block->channel(0)[s];
            // Every gain stays within its fade's range, so the outputs never exceed the input twice over.
            ASSERT_GE(sum, 0.f);
            ASSERT_LE(sum, 3.f);
        }
    }
    // The mover has to be finished before the last selection, or it could overwrite 0.9 (0.9 * 3 =
    // 2.7, index 2) before the block runs.
    stop = true;
    mover.join();
    outputSwitch->getSelector()->setValue(0.9f);
    rig->run(kBlock);
    EXPECT_EQ(outputSwitch->getCurrent(), 2u);
}

}  // namespace
