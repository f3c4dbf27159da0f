// Values changed on other threads reach the circuit only on a tick of the window thread: a knob shows
// the newest of many changes once, a switch node marks the newest port of a side only, and the
// producing thread (another thread, or the host's audio thread running blocks) neither waits nor
// allocates.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../circuit/ComponentSupport.h"
#include "../processing/AllocationCounter.h"
#include "ControllerSupport.h"
#include "gui/KelUpdaters.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "processing/concreteAdapter/switches/InputSwitch.h"
#include "processing/model/IParameter.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ParameterAdapter.h"
#include "processing/model/ProcessorAdapter.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/threads/Stopwatch.h"

using namespace kel::gui;
using namespace kel::gui::components;
using corvane::test::contentOf;

namespace {

using Knob = KelConcreteParameter<contollerTypes::StdKnob>;

class Updaters : public ::testing::Test, public corvane::test::ControllerFixture {
protected:
    /// A Volume node added to the view: its knob and the parameter behind it, both empty unless the
    /// view then holds exactly one knob.
    std::pair<std::shared_ptr<Knob>, std::shared_ptr<::processing::parameter::Parameter>> addVolumeKnob()
    {
        auto node = getComponentFactory(view).getProcessorCreator("internal.Volume")(view);
        control().addNode(view, node);
        auto knobs = contentOf<Knob>(*view);
        if (knobs.size() != 1)
            return {};
        auto adapter = std::dynamic_pointer_cast<kel::processing::ParameterAdapter>(map().getModel(knobs[0]));
        if (!adapter || !adapter->getParameter())
            return {};
        return {knobs[0], adapter->getParameter()};
    }
};

class AudioUpdaters : public ::testing::Test, public corvane::test::BasicControllerFixture<corvane::test::HostedPlug> {
};

// The steady clock plus the jumps a test makes (never back).
std::atomic<std::int64_t> g_clockJump{0};

std::int64_t jumpingClock()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           g_clockJump.load();
}

}  // namespace

TEST_F(Updaters, AThousandChangesFromAnotherThreadShowTheLastOnOneTickWithoutAllocating)
{
    std::vector<std::shared_ptr<KelParameter>> knobs;
    for (int i = 0; i < 20; ++i) {
        auto node = getComponentFactory(view).getProcessorCreator("internal.Volume")(view);
        control().addNode(view, node);
    }
    auto all = contentOf<Knob>(*view);
    ASSERT_EQ(all.size(), 20u);
    std::vector<std::shared_ptr<kel::processing::IParameter>> parameters;
    for (const auto& knob : all)
        parameters.push_back(std::dynamic_pointer_cast<kel::processing::IParameter>(map().getModel(knob)));
    KnobUpdater::instance().onTimer();  // whatever the additions queued
    const double before = all[0]->getRangeModel()->getValue();

    long allocations = -1;
    std::thread producer([&] {
        corvane::test::AllocationScope scope;
        for (int i = 1; i <= 1000; ++i)
            for (const auto& parameter : parameters)
                parameter->setValue(static_cast<float>(i) / 1000.0f * 0.8f);
        allocations = scope.count();
    });
    producer.join();
    if (corvane::test::AllocationScope::available()) {
        EXPECT_EQ(allocations, 0);
    }
    EXPECT_EQ(all[0]->getRangeModel()->getValue(), before);  // nothing before the tick

    KnobUpdater::instance().onTimer();
    for (const auto& knob : all)
        EXPECT_NEAR(knob->getRangeModel()->getValue(), 0.8, 1e-6);

    // On the window thread a change reaches the knob at once.
    parameters[0]->setValue(0.25f);
    EXPECT_NEAR(all[0]->getRangeModel()->getValue(), 0.25, 1e-6);
    // And the knob drives its parameter.
    all[1]->getRangeModel()->setValue(0.5);
    EXPECT_NEAR(parameters[1]->getValue(), 0.5, 1e-6);
}

TEST_F(Updaters, ATextSetOnAnotherThreadAfterItsValueShowsOnTheNextTick)
{
    // A plug-in writes a value's text off the audio thread once its controller has the value: the
    // knob has shown the value by then, and must read the text too, though the value stays.
    const auto [knob, parameter] = addVolumeKnob();
    ASSERT_TRUE(knob && parameter) << "a Volume node with one knob";
    KnobUpdater::instance().onTimer();

    for (const float value : {0.3f, 0.6f, 0.9f}) {
        const std::string text = "text of " + std::to_string(value);
        std::thread([&] { parameter->setValue(value); }).join();
        KnobUpdater::instance().onTimer();
        EXPECT_NEAR(knob->getRangeModel()->getValue(), value, 1e-6);
        std::thread([&] { parameter->setDisplayText(text); }).join();
        KnobUpdater::instance().onTimer();
        EXPECT_EQ(knob->getLowerFlagText(), text) << "the label stayed at the text before";
        EXPECT_NEAR(knob->getRangeModel()->getValue(), value, 1e-6);
    }
}

TEST_F(Updaters, AMoveTooSmallToSeeLeavesTheKnobAndShowsItsNewTextsAtAReadablePace)
{
    // A level follower on a steady signal moves its value by a hair on every block: the knob keeps
    // its pointer (a quarter pixel is nothing to draw) yet its label reads the newest text, at most
    // every kTextRunMilliseconds while such texts keep coming; a move that shows turns the knob
    // again with its text at once.
    vardun::com::Stopwatch::setTestClock(&jumpingClock);
    struct RestoreClock {
        ~RestoreClock() { vardun::com::Stopwatch::setTestClock(nullptr); }
    } restore;
    const auto [knob, parameter] = addVolumeKnob();
    ASSERT_TRUE(knob && parameter) << "a Volume node with one knob";
    std::thread([&] { parameter->setValue(0.5f); }).join();
    KnobUpdater::instance().onTimer();
    ASSERT_NEAR(knob->getRangeModel()->getValue(), 0.5, 1e-6);

    struct Step {
        float value;
        double waiting;  // where the knob's pointer stands on the next tick
        double shown;    // and once the pace allows
        bool atOnce;     // whether the text shows on the next tick, or only once the pace allows
    };
    std::string before = knob->getLowerFlagText();
    // Unseen moves, paced; a move of pixels, at once; the first small change after it, at once;
    // a move of less than a pixel of the tip within the pace, only once its turn comes.
    for (const Step step : {Step{0.501f, 0.5, 0.5, true}, Step{0.499f, 0.5, 0.5, false}, Step{0.4995f, 0.5, 0.5, false},
                            Step{0.52f, 0.52, 0.52, true}, Step{0.5215f, 0.52, 0.52, true},
                            Step{0.53f, 0.52, 0.53, false}}) {
        const std::string text = "level " + std::to_string(step.value);
        std::thread([&] {
            parameter->setValue(step.value);
            parameter->setDisplayText(text);
        }).join();
        KnobUpdater::instance().onTimer();
        EXPECT_NEAR(knob->getRangeModel()->getValue(), step.waiting, 1e-6) << "after " << step.value;
        if (!step.atOnce) {
            EXPECT_EQ(knob->getLowerFlagText(), before) << "a text " << step.value << " right after the last";
            // Nothing new comes meanwhile: what waits is shown once its turn has come.
            g_clockJump += (KnobSlot::kTextRunMilliseconds + 1) * 1'000'000;
            KnobUpdater::instance().onTimer();
        }
        EXPECT_NEAR(knob->getRangeModel()->getValue(), step.shown, 1e-6) << "after " << step.value;
        EXPECT_EQ(knob->getLowerFlagText(), text) << "after " << step.value;
        before = text;
    }
}

TEST_F(Updaters, TheSameValuePostedAgainCostsATickNothingUnlessTheKnobMovedSince)
{
    // A level follower on silence publishes the same figure block after block: the tick looks at
    // nothing for it (no text is read), yet a knob turned on the window thread since is brought
    // back to its parameter's value by the next such post.
    const auto [knob, parameter] = addVolumeKnob();
    ASSERT_TRUE(knob && parameter) << "a Volume node with one knob";
    // A text too long to be kept inside a string: reading it allocates.
    const std::string text = "a figure with a text of some length";
    std::thread([&] {
        parameter->setValue(0.5f);
        parameter->setDisplayText(text);
    }).join();
    KnobUpdater::instance().onTimer();
    ASSERT_NEAR(knob->getRangeModel()->getValue(), 0.5, 1e-6);
    ASSERT_EQ(knob->getLowerFlagText(), text);

    for (int round = 0; round < 3; ++round) {
        std::thread([&] { parameter->setValue(0.5f); }).join();
        corvane::test::AllocationScope scope;
        KnobUpdater::instance().onTimer();
        const long allocations = scope.count();
        if (corvane::test::AllocationScope::available()) {
            EXPECT_EQ(allocations, 0) << "round " << round << ": the tick read what it had shown";
        }
        EXPECT_NEAR(knob->getRangeModel()->getValue(), 0.5, 1e-6);
    }

    // Turned on the window thread (the parameter follows at once there), then the producer's
    // figure again: the knob shows it, not the turn.
    knob->getRangeModel()->setValue(0.2);
    ASSERT_NEAR(parameter->getValue(), 0.2, 1e-6);
    std::thread([&] { parameter->setValue(0.5f); }).join();
    KnobUpdater::instance().onTimer();
    EXPECT_NEAR(knob->getRangeModel()->getValue(), 0.5, 1e-6) << "the knob kept the turn made before";
}

TEST_F(Updaters, APassWokenByOneKnobShowsATextSetOnAnotherAndLetsTheSlotOfARemovedKnobGo)
{
    // Three Volume knobs: the first moves often (a step sequencer's current step), the second gets
    // a text of its own now and then, the third is taken away.
    for (int i = 0; i < 3; ++i)
        control().addNode(view, getComponentFactory(view).getProcessorCreator("internal.Volume")(view));
    auto knobs = contentOf<Knob>(*view);
    ASSERT_EQ(knobs.size(), 3u);
    std::vector<std::shared_ptr<::processing::parameter::Parameter>> parameters;
    for (const auto& knob : knobs) {
        auto adapter = std::dynamic_pointer_cast<kel::processing::ParameterAdapter>(map().getModel(knob));
        ASSERT_TRUE(adapter && adapter->getParameter());
        parameters.push_back(adapter->getParameter());
    }
    KnobUpdater::instance().onTimer();
    // Texts of a still knob come at most every kTextRunMilliseconds; each round waits that out.
    vardun::com::Stopwatch::setTestClock(&jumpingClock);
    struct RestoreClock {
        ~RestoreClock() { vardun::com::Stopwatch::setTestClock(nullptr); }
    } restoreClock;

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        g_clockJump += (KnobSlot::kTextRunMilliseconds + 1) * 1'000'000;
        const float value = 0.2f + 0.3f * float(round);
        const std::string text = "own text " + std::to_string(round);
        // Only moves of the first knob, passes in between; then the text, then a move again.
        for (const float step : {0.1f, 0.9f}) {
            std::thread([&] { parameters[0]->setValue(step); }).join();
            KnobUpdater::instance().onTimer();
            ASSERT_NEAR(knobs[0]->getRangeModel()->getValue(), step, 1e-6);
        }
        std::thread([&] {
            parameters[1]->setDisplayText(text);
            parameters[0]->setValue(value);
        }).join();
        KnobUpdater::instance().onTimer();
        EXPECT_NEAR(knobs[0]->getRangeModel()->getValue(), value, 1e-6);
        EXPECT_EQ(knobs[1]->getLowerFlagText(), text) << "the pass woken by another knob skipped the text";
    }

    // The third knob goes: the next pass, woken by the first knob alone, lets its slot go.
    const std::size_t filed = KnobUpdater::instance().pendingCount();
    std::weak_ptr<Knob> gone = knobs[2];
    control().removeComponent(view, knobs[2]);
    knobs.pop_back();
    parameters.pop_back();
    ASSERT_TRUE(gone.expired()) << "the knob of the node taken away is still held";
    std::thread([&] { parameters[0]->setValue(0.4f); }).join();
    KnobUpdater::instance().onTimer();
    EXPECT_EQ(KnobUpdater::instance().pendingCount(), filed - 1);
    EXPECT_NEAR(knobs[0]->getRangeModel()->getValue(), 0.4, 1e-6);
}

TEST_F(Updaters, ValuesStoredWhileTicksRunEndWithTheKnobAtTheLastOne)
{
    // A producer flips between two figures while the window thread ticks: whatever a tick read,
    // the figure stored last shows after the next tick, though it equals one shown before.
    const auto [knob, parameter] = addVolumeKnob();
    ASSERT_TRUE(knob && parameter) << "a Volume node with one knob";
    KnobUpdater::instance().onTimer();

    for (int round = 0; round < 100; ++round) {
        std::atomic<bool> done{false};
        const int flips = 200 + round;
        std::thread producer([&] {
            for (int i = 0; i < flips; ++i)
                parameter->setValue(i % 2 == 0 ? 0.25f : 0.75f);
            done.store(true);
        });
        // A few hundred stores take microseconds; the bound only keeps a stuck producer from
        // holding the test.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done.load() && std::chrono::steady_clock::now() < giveUp)
            KnobUpdater::instance().onTimer();
        producer.join();
        ASSERT_TRUE(done.load()) << "round " << round << ": the producer did not end within 10 s";
        KnobUpdater::instance().onTimer();
        const double last = flips % 2 == 0 ? 0.75 : 0.25;
        ASSERT_NEAR(knob->getRangeModel()->getValue(), last, 1e-6) << "round " << round;
    }
}

TEST_F(Updaters, SwitchMarksFollowTheNewestPortOfEachSideOnly)
{
    auto node = KelConcreteProcessor<processorTypes::InStep>::create();
    node->createPorts(3, 2);
    auto slot = std::make_shared<SwitchSlot>(node);
    node->getInputPorts()[2]->setFlag(1, true);  // marked before

    long allocations = -1;
    std::thread producer([&] {
        corvane::test::AllocationScope scope;
        slot->post({true, 0});
        slot->post({true, 1});
        allocations = scope.count();
    });
    producer.join();
    if (corvane::test::AllocationScope::available()) {
        EXPECT_EQ(allocations, 0);
    }
    EXPECT_FALSE(slot->apply());
    const bool marks[] = {node->getInputPorts()[0]->testFlag(1), node->getInputPorts()[1]->testFlag(1),
                          node->getInputPorts()[2]->testFlag(1)};
    EXPECT_FALSE(marks[0]);
    EXPECT_TRUE(marks[1]);
    EXPECT_FALSE(marks[2]);
    EXPECT_FALSE(node->getOutputPorts()[0]->testFlag(1));  // the other side was not touched

    // Applying twice changes nothing; a node that is gone ends its slot.
    EXPECT_FALSE(slot->apply());
    EXPECT_TRUE(node->getInputPorts()[1]->testFlag(1));
    node.reset();
    EXPECT_TRUE(slot->apply());
}

TEST_F(Updaters, ARealSwitchsTwoChangesBeforeOneTickMarkOnlyTheNewestInput)
{
    // A circuit's input switch with three inputs; input 2 was the selected one.
    auto node = getComponentFactory(view).getProcessorCreator("internal.InputSwitch(3,0)")(view);
    ASSERT_NE(node, nullptr);
    control().addNode(view, node);
    ASSERT_EQ(node->getInputPorts().size(), 3u);
    node->getInputPorts()[2]->setFlag(1, true);
    auto adapter = std::dynamic_pointer_cast<kel::processing::ProcessorAdapter>(map().getModel(node));
    ASSERT_NE(adapter, nullptr);
    auto inputSwitch = std::dynamic_pointer_cast<::processing::InputSwitch>(adapter->getProcessor());
    ASSERT_NE(inputSwitch, nullptr);
    SwitchUpdater::instance().onTimer();  // the pass the addition asked for: the next one is the switch's
    ASSERT_TRUE(node->getInputPorts()[2]->testFlag(1));

    // The switch announces 2 -> 0, then 0 -> 1 from another thread before the window thread ticks.
    std::thread announcer([&] {
        inputSwitch->onSelectionChanged(2, 0);
        inputSwitch->onSelectionChanged(0, 1);
    });
    announcer.join();
    EXPECT_TRUE(node->getInputPorts()[2]->testFlag(1)) << "marks changed before the tick";

    SwitchUpdater::instance().onTimer();
    EXPECT_FALSE(node->getInputPorts()[0]->testFlag(1));
    EXPECT_TRUE(node->getInputPorts()[1]->testFlag(1));
    EXPECT_FALSE(node->getInputPorts()[2]->testFlag(1));
    EXPECT_FALSE(node->getOutputPorts()[0]->testFlag(1)) << "the output side was touched";
}

TEST_F(AudioUpdaters, BlocksMovingTwentyKnobsOutputParametersAllocateNothingAndATickShowsTheirValues)
{
    constexpr int kBlock = corvane::test::HostedPlug::kBlock;
    plug.setSampleRate(44100.0f);
    plug.setBlockSize(kBlock);
    // Twenty level followers on the circuit's entry: each shows its output parameter as a knob.
    std::vector<vardun::tavik::components::AComponent::Ptr> entries, exits;
    control().createIOComponents(view, entries, exits);
    auto entry = std::dynamic_pointer_cast<KelNode>(entries.at(0));
    for (int i = 0; i < 20; ++i) {
        auto node = getComponentFactory(view).getProcessorCreator("internal.PeakTracker")(view);
        control().addNode(view, node);
        ASSERT_NE(control().connect(view, entry, node->getInputPorts().at(0)), nullptr);
    }
    auto knobs = contentOf<Knob>(*view);
    ASSERT_EQ(knobs.size(), 20u);
    std::vector<std::shared_ptr<kel::processing::IParameter>> outputs;
    std::vector<double> shown;
    for (const auto& knob : knobs) {
        outputs.push_back(std::dynamic_pointer_cast<kel::processing::IParameter>(map().getModel(knob)));
        ASSERT_NE(outputs.back(), nullptr);
        shown.push_back(knob->getRangeModel()->getValue());
    }
    KnobUpdater::instance().onTimer();  // whatever the additions queued

    // The host's audio thread: blocks of a level that grows, through the effect's record.
    auto* effect = plug.getAeffect();
    long allocations = -1;
    std::thread audio([&] {
        std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
        float* inputs[2] = {left.data(), right.data()};
        float* outputsOfBlock[2] = {outLeft.data(), outRight.data()};
        corvane::test::AllocationScope scope;
        for (int block = 0; block < 64; ++block) {
            const float level = 0.005f * static_cast<float>(block + 1);
            std::fill(left.begin(), left.end(), level);
            std::fill(right.begin(), right.end(), level);
            effect->processReplacing(effect, inputs, outputsOfBlock, kBlock);
        }
        allocations = scope.count();
    });
    audio.join();
    if (corvane::test::AllocationScope::available()) {
        EXPECT_EQ(allocations, 0) << "the audio thread allocated";
    }
    for (std::size_t i = 0; i < knobs.size(); ++i) {
        EXPECT_GT(outputs[i]->getValue(), 0.0f) << "the blocks did not move output " << i;
        EXPECT_EQ(knobs[i]->getRangeModel()->getValue(), shown[i]) << "knob " << i << " changed before the tick";
    }

    KnobUpdater::instance().onTimer();
    for (std::size_t i = 0; i < knobs.size(); ++i)
        EXPECT_NEAR(knobs[i]->getRangeModel()->getValue(), outputs[i]->getValue(), 1e-6) << "knob " << i;
}
