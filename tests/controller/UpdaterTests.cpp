// Values changed on other threads reach the circuit only on a tick of the window thread: a knob shows
// the newest of many changes once, a switch node marks the newest port of a side only, and the
// producing thread neither waits nor allocates.

#include <atomic>
#include "processing/IProcessor.h"
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ControllerSupport.h"
#include "../circuit/ComponentSupport.h"
#include "../processing/AllocationCounter.h"
#include "gui/KelUpdaters.h"
#include "gui/components/KelComponentFactory.h"
#include "gui/components/KelConcreteParameter.h"
#include "gui/components/KelConcreteProcessor.h"
#include "processing/IParameter.h"
#include "processing/ParameterAdapter.h"
#include "processing/ProcessorAdapter.h"
#include "processing/concreteAdapter/InputSwitch.h"

using namespace kel::gui;
using namespace kel::gui::components;
using corvane::test::contentOf;

namespace {

using Knob = KelConcreteParameter<contollerTypes::StdKnob>;

class Updaters : public ::testing::Test, public corvane::test::ControllerFixture {
};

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
    if (corvane::test::AllocationScope::available())
        EXPECT_EQ(allocations, 0);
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
    if (corvane::test::AllocationScope::available())
        EXPECT_EQ(allocations, 0);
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
