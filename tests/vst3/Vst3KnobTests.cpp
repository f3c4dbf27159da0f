// A hosted VST 3 plug-in's parameters as knobs of the circuit: when the plug-in reloads its values
// (a program change inside it, kParamValuesChanged) the knobs follow within one tick of the editor,
// also when the change came from the host's automation on its audio thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "controller/ControllerSupport.h"
#include "gui/KelUpdaters.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "processing/base/AudioThread.h"
#include "processing/base/HandOver.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/hosting/PluginInfo.h"
#include "processing/model/IParameter.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ParameterAdapter.h"
#include "vst3/Vst3Rig.h"

namespace {

using namespace kel::gui;
using namespace kel::gui::components;

class Vst3Knobs : public ::testing::Test, public corvane::test::ControllerFixture {
protected:
    std::shared_ptr<kel::processing::IParameter> parameterNamed(const std::string& name)
    {
        kel::processing::ModelObject::ParameterList parameters;
        processor->getParameters("*", parameters);
        for (const auto& parameter : parameters)
            if (parameter->getName() == name)
                return parameter;
        return nullptr;
    }
    std::shared_ptr<KelParameter> knobOf(const std::shared_ptr<kel::processing::IParameter>& parameter)
    {
        return std::dynamic_pointer_cast<KelParameter>(control().createParameterComponent(view, node, parameter));
    }

    std::shared_ptr<KelProcessorNode> node;
    std::shared_ptr<kel::processing::IProcessor> processor;
};

TEST_F(Vst3Knobs, aProgramChangeInsideThePluginMovesItsKnobsWithinOneEditorTick)
{
    ::processing::PluginInfo info;
    info.location = corvane::test::testBundle("patch");
    info.plugin_type = kel::processing::kFormatVst3;
    node = getComponentFactory(view).getPluginCreator()(view, info);
    ASSERT_NE(node, nullptr);
    processor = std::dynamic_pointer_cast<kel::processing::IProcessor>(map().getModel(node));
    ASSERT_NE(processor, nullptr);
    auto level = parameterNamed("Level");
    auto program = parameterNamed("Program");
    ASSERT_TRUE(level && program);
    auto knob = knobOf(level);
    ASSERT_NE(knob, nullptr);
    KnobUpdater::instance().onTimer();
    EXPECT_NEAR(knob->getRangeModel()->getValue(), 0.3, 1e-6) << "the knob shows the controller's default, not the patch";

    // The user's program change on the window thread: the plug-in restarts and the knob follows at once.
    program->setValue(0.5f);
    EXPECT_NEAR(knob->getRangeModel()->getValue(), 0.6, 1e-6);
    KnobUpdater::instance().onTimer();
    EXPECT_EQ(knob->getLowerFlagText(), "60 %") << "the knob's label did not follow the program change";

    // The host's automation on its audio thread: the plug-in hears of it, and restarts, off the audio
    // thread; the knob shows the reloaded value on the editor's next tick.
    std::thread([&] {
        const ::processing::AudioThread::Scope audioThread;
        program->setValue(1.0f);
    }).join();
    ASSERT_TRUE(::processing::HandOver::waitIdle(std::chrono::seconds(5))) << "the plug-in was not told off the audio thread";
    EXPECT_NEAR(level->getValue(), 0.9, 1e-6);
    KnobUpdater::instance().onTimer();
    EXPECT_NEAR(knob->getRangeModel()->getValue(), 0.9, 1e-6) << "the knob did not follow within one tick";
    EXPECT_EQ(knob->getLowerFlagText(), "90 %") << "the knob's label did not follow within one tick";
}

}  // namespace
