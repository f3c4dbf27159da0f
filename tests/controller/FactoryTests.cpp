// The component factory through a real plug-in instance: built-in kinds with their ports paired,
// kinds without outputs, receivers, knobs for free and host parameters, the list of kinds, and the
// failures that must leave graph and map as they were.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include <boost/archive/text_oarchive.hpp>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../circuit/ComponentSupport.h"
#include "../interprocess/InterprocessSupport.h"
#include "ControllerSupport.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/hosting/PluginInfo.h"
#include "processing/interprocess/BridgeSessionManager.h"
#include "processing/interprocess/RemoteChReceiver.h"
#include "processing/model/INode.h"
#include "processing/model/IParameter.h"
#include "processing/model/IPluginAdapter.h"
#include "processing/model/IProcessor.h"
#include "processing/model/NodeAdapter.h"
#include "processing/model/ProcessorAdapter.h"
#include "support/BridgedModules.h"

using namespace kel::gui;
using namespace kel::gui::components;
using corvane::test::contentOf;

namespace {

// Joins the googletest fixture with the controller one, whose view the tests pass to the factory.
// googletest builds a fresh fixture object for each TEST_F, so a test compares the graph and map
// with its own snapshots and never with counts left by another test.
class Factory : public ::testing::Test, public corvane::test::ControllerFixture {
protected:
    // Looked up from the current view on each call, so no reference to the factory is kept in the
    // fixture.
    IKelComponentFactory& factory() { return getComponentFactory(view); }
    /// The graph node behind a model input or output.
    static std::shared_ptr<::processing::ProcessorNode> graphNodeOf(const std::shared_ptr<kel::processing::INode>& node)
    {
        // Two steps lead from the model to the graph: the cast to NodeAdapter, then its wrapped
        // node. A null argument or another kind of INode gives null instead of a crash.
        auto adapter = std::dynamic_pointer_cast<kel::processing::NodeAdapter>(node);
        return adapter ? adapter->getNode() : nullptr;
    }
};

}  // namespace

// For each row the test creates the view node, asks the map for its model, and then compares ports
// with the model's inputs and outputs by index. The order counts as well as the number: port i
// must be paired with input or output i.
TEST_F(Factory, BuiltInKindsComeWithPortsPairedToTheModelsInputsAndOutputs)
{
    struct Case {
        const char* type;
        const char* typeName;
        int inputs;  // -1: as the model
        // False means that the view node has no output ports although its model has at least one
        // output.
        bool outputs;
    };
    // Every built-in kind the model and the view factory both know.
    const Case cases[] = {
        {"internal.Volume", "kel.gui.internal.Volume", -1, true},
        {"internal.Pan", "kel.gui.internal.Pan", -1, true},
        {"internal.InputStep(3,0)", "kel.gui.internal.InputStep", 3, true},
        {"internal.OutputStep(0,3)", "kel.gui.internal.OutputStep", -1, true},
        {"internal.InputSwitch(2,0)", "kel.gui.internal.InputSwitch", 2, true},
        {"internal.OutputSwitch(0,2)", "kel.gui.internal.OutputSwitch", -1, true},
        {"internal.MidiProcessor", "kel.gui.internal.MidiProcessor", -1, true},
        {"internal-private.DCTester", "kel.gui.internal-private.DCTester", -1, true},
        {"internal.PeakTracker", "kel.gui.internal.PeakTracker", -1, false},
        {"internal.FrqDetector", "kel.gui.internal.FrqDetector", -1, false},
        {"internal.ADSRTrigger", "kel.gui.internal.ADSRTrigger", -1, false},
    };
    std::vector<std::string> listed;
    // The dot matches any character here, so "internal-private.DCTester" is listed along with the
    // "internal." kinds. That makes 11 names, while the escaped pattern in the listing test below
    // yields 10.
    factory().getProcessorTypes(listed, "internal.*");
    // Equal sizes here and the search for each row's name below together show that table and list
    // hold the same kinds. A newly registered built-in kind therefore fails this line until it
    // gets a row.
    ASSERT_EQ(listed.size(), std::size(cases)) << "a built-in kind is missing from the table";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string type = c.type;
        // The list holds bare names, so the arguments are cut off first: "internal.InputStep(3,0)"
        // is sought as "internal.InputStep". Without a bracket find gives npos and substr keeps
        // the whole name.
        EXPECT_NE(std::find(listed.begin(), listed.end(), type.substr(0, type.find('('))), listed.end());
        // Creation takes two calls: the factory returns a creator for the type text, and the
        // creator then builds the node for the given view.
        auto node = factory().getProcessorCreator(c.type)(view);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getTypeName(), c.typeName);
        auto processor = std::dynamic_pointer_cast<kel::processing::IProcessor>(map().getModel(node));
        ASSERT_NE(processor, nullptr);
        // With -1 the model's own count is expected; otherwise the number in the row is, so
        // "internal.InputStep(3,0)" must show 3 ports. The next check ties the model to the same
        // number.
        EXPECT_EQ(static_cast<int>(node->getInputPorts().size()), c.inputs < 0 ? processor->getNumInputs() : c.inputs);
        EXPECT_EQ(processor->getNumInputs(), static_cast<int>(node->getInputPorts().size()));
        for (int i = 0; i < processor->getNumInputs(); ++i)
            EXPECT_EQ(map().getModel(node->getInputPorts()[static_cast<std::size_t>(i)]), processor->getInput(i));
        if (c.outputs) {
            // This has to be an ASSERT: the loop indexes the ports by the model's count and would
            // read past the end if the node had fewer.
            ASSERT_EQ(static_cast<int>(node->getOutputPorts().size()), processor->getNumOutputs());
            for (int i = 0; i < processor->getNumOutputs(); ++i)
                EXPECT_EQ(map().getModel(node->getOutputPorts()[static_cast<std::size_t>(i)]), processor->getOutput(i));
        } else {
            // Nothing to connect in the view, while the model's first output feeds the circuit's end.
            EXPECT_TRUE(node->getOutputPorts().empty());
            // Guards getOutput(0) in the next check.
            ASSERT_GE(processor->getNumOutputs(), 1);
            EXPECT_TRUE(hasEdge(graphNodeOf(processor->getOutput(0)), plug.getGraph()->getEndNode()));
        }
        // Built-in nodes carry no flag, unlike the plug-in, receiver and parameter nodes tested
        // further down.
        EXPECT_EQ(flagsOn(node), 0u);
        EXPECT_EQ(node->getParent(), nullptr);  // the caller places it
    }
}

TEST_F(Factory, AReceiverWithoutASenderLeavesNothingBehind)
{
    // No sender runs channel "a')(b": the model makes no receiver, and neither node nor flag stays.
    const auto nodes = graphNodes();
    const auto flags = contentOf<KelFlag>(*view).size();
    // A try block instead of EXPECT_THROW, because the message is compared too. FAIL() returns
    // from the test, so a creator that does not throw also skips the checks after the block.
    try {
        factory().getRemoteChReceiverCreator("a')(b")(view);
        FAIL() << "no exception";
    } catch (const vardun::com::exceptions::IllegalStateException& e) {
        // The whole text is compared character by character, so rewording the message in the
        // factory breaks this test.
        EXPECT_STREQ(e.what(), "could'nt create processor object.");
    }
    EXPECT_EQ(graphNodes(), nodes);
    EXPECT_EQ(contentOf<KelFlag>(*view).size(), flags);
}

TEST_F(Factory, FailuresLeaveGraphAndMapAsTheyWere)
{
    // One snapshot serves the three failing calls that follow: an unknown kind and two creators
    // given a null view. Whatever any of them leaves behind shows up in the comparison after them.
    const auto nodes = graphNodes();
    const auto pairs = map().size();
    try {
        factory().getProcessorCreator("internal.NoSuchThing")(view);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(" not found"), std::string::npos) << e.what();
    }
    EXPECT_THROW(factory().getProcessorCreator("internal.Volume")(nullptr), vardun::com::exceptions::IllegalStateException);
    EXPECT_THROW(factory().getParameterCreator()(nullptr), vardun::com::exceptions::IllegalStateException);
    EXPECT_EQ(graphNodes(), nodes);
    EXPECT_EQ(map().size(), pairs);

    // A failure after the model object exists: the map is closed, so pairing fails; the new
    // processor leaves the graph again.
    std::ostringstream ignored;
    {
        boost::archive::text_oarchive archive(ignored);
        // The archive goes out of scope with this block, but the map stays closed for the rest of
        // the test. Checks that need an open map must come before this point.
        map().lock(archive);
    }
    // Taken after the lock, since getPairs() is empty on the closed map and the comparison has to
    // go through getModelObjects().
    const auto lockedModels = map().getModelObjects();
    ASSERT_EQ(lockedModels.size(), pairs) << "the closed map keeps each pair's model for the reading";
    EXPECT_THROW(factory().getProcessorCreator("internal.Volume")(view), std::exception);
    EXPECT_EQ(graphNodes(), nodes);
    EXPECT_EQ(map().getModelObjects(), lockedModels) << "the failed node's model is not kept for the reading";
    EXPECT_TRUE(map().getPairs().empty()) << "nor half paired";
}

TEST_F(Factory, KnobsForParametersAndOnlyOnePerHostParameter)
{
    auto knob = factory().getParameterCreator()(view);
    ASSERT_NE(knob, nullptr);
    auto parameter = std::dynamic_pointer_cast<kel::processing::IParameter>(map().getModel(knob));
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(knob->getName(), parameter->getName());
    EXPECT_EQ(knob->getUpperFlagText(), parameter->getName());
    // The two flag texts have different sources: the upper one is the parameter's name, the lower
    // one its displayed value.
    EXPECT_EQ(knob->getLowerFlagText(), parameter->getDisplay());
    EXPECT_EQ(flagsOn(knob), 1u);

    auto host = factory().getHostParameterCreator()(view, 3);
    ASSERT_NE(host, nullptr);
    // Counted after the first knob for host parameter 3 exists, so that knob's own flag is
    // included and only one left by the refused second request would change the number.
    const auto flags = contentOf<KelFlag>(*view).size();
    // A host parameter that already has a knob yields null and no exception, while the index
    // 100000 below throws. Callers have to handle both outcomes.
    EXPECT_EQ(factory().getHostParameterCreator()(view, 3), nullptr);
    EXPECT_EQ(contentOf<KelFlag>(*view).size(), flags);  // no flag left behind
    EXPECT_THROW(factory().getHostParameterCreator()(view, 100000), vardun::com::exceptions::IllegalStateException);
}

TEST_F(Factory, TheKindsListedAreThoseBothFactoriesKnowSortedAfterWhatWasThere)
{
    // The entry put in beforehand shows that the factory appends to the caller's vector and
    // neither clears it nor sorts what was there; hence the order check starts at the second
    // element.
    std::vector<std::string> all{"first"};
    factory().getProcessorTypes(all, "");
    // An ASSERT, so that the sorted range below has at least one kind in it.
    ASSERT_GT(all.size(), 1u);
    EXPECT_EQ(all.front(), "first");
    EXPECT_TRUE(std::is_sorted(all.begin() + 1, all.end()));
    EXPECT_NE(std::find(all.begin(), all.end(), "internal.Volume"), all.end());
    std::vector<std::string> internal;
    factory().getProcessorTypes(internal, "internal\\..*");
    EXPECT_LT(internal.size(), all.size() - 1);
    for (const auto& name : internal)
        EXPECT_EQ(name.rfind("internal.", 0), 0u) << name;
    // The 1 taken off is the "first" entry: 18 elements give 17 kinds. Registering or removing a
    // kind means updating this number, and the next one too if its name starts with "internal.".
    EXPECT_EQ(all.size() - 1, 17u);
    EXPECT_EQ(internal.size(), 10u);
}

TEST_F(Factory, AHostedPluginNodeTakesThePluginsNameAndAFlag)
{
    ::processing::PluginInfo info;
    info.location = "/usr/lib/vst/3BandEQ-vst.so";
    info.plugin_type = kel::processing::kFormatVst2;
    // The type text wraps the location in brackets and quotes. The node's type name further down
    // is the same text without that argument and with "kel.gui." in front.
    EXPECT_EQ(pluginTypeText(info), "vst2x.Plugin('/usr/lib/vst/3BandEQ-vst.so')");
    auto node = factory().getPluginCreator()(view, info);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getTypeName(), "kel.gui.vst2x.Plugin");
    auto plugin = std::dynamic_pointer_cast<kel::processing::IPluginAdapter>(map().getModel(node));
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(node->getName(), plugin->getName());
    EXPECT_EQ(node->getUpperFlagText(), plugin->getName());
    // The checks above only show that node, flag and plug-in agree with each other; this literal
    // pins the name itself.
    EXPECT_EQ(node->getName(), "3 Band EQ");
    EXPECT_EQ(flagsOn(node), 1u);
    auto processor = std::dynamic_pointer_cast<kel::processing::IProcessor>(plugin);
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(static_cast<int>(node->getInputPorts().size()), processor->getNumInputs());
    EXPECT_EQ(static_cast<int>(node->getOutputPorts().size()), processor->getNumOutputs());
}

TEST_F(Factory, HostedAndRemoteKindsComeWithOneFlagTheirNamesAndPairedPorts)
{
    const std::string threeBandEq = "/usr/lib/vst/3BandEQ-vst.so";
    const std::string gain = std::string(CORVANE_TEST_PLUGIN_DIR) + "/gain.vst3";
    // The same channel as in the test without a sender, where creating the receiver throws. Here a
    // sender runs, so creation must succeed.
    const std::string channel = "a')(b";
    corvane::test::ChildProcess sender({CORVANE_TEST_SENDER, channel, "factory", "512", "2"});
    // Waits for the sender's line before any receiver is made, because the receiver row depends on
    // the published channel.
    ASSERT_EQ(sender.readLine(), "ready") << "the sender did not publish its channel";
    const bool haveEq = ::access(threeBandEq.c_str(), R_OK) == 0;
    // Declared at function scope so that it outlives the loop in which the nodes are created. With
    // it the plug-in reports "3 Band EQ - bridged", while the test above expects plain "3 Band EQ"
    // for the same file.
    std::optional<corvane::test::BridgedModules> bridged;
    if (haveEq)
        bridged.emplace(threeBandEq);

    struct Case {
        std::string what;
        // The creators take different arguments, so each row hides its call behind a function
        // without any. The lambdas capture locals by reference and must run before this test
        // returns.
        std::function<std::shared_ptr<KelProcessorNode>()> create;
        std::string typeName;
        // Gets the model after creation, as a plug-in's name may be known only then. An empty
        // result means that the row has no name to check.
        std::function<std::string(const std::shared_ptr<kel::processing::IProcessor>&)> expectedName;
    };
    const auto pluginName = [](const std::shared_ptr<kel::processing::IProcessor>& model) {
        auto plugin = std::dynamic_pointer_cast<kel::processing::IPluginAdapter>(model);
        // The fallback text turns a model of the wrong type into a readable name mismatch instead
        // of a null dereference.
        return plugin ? plugin->getName() : std::string("<no plug-in>");
    };
    std::vector<Case> cases;
    if (haveEq)
        cases.push_back({"3BandEQ bridged",
                         [&] {
                             ::processing::PluginInfo info;
                             info.location = threeBandEq;
                             info.plugin_type = kel::processing::kFormatVst2;
                             return factory().getPluginCreator()(view, info);
                         },
                         "kel.gui.vst2x.Plugin", [](const auto&) { return std::string("3 Band EQ - bridged"); }});
    cases.push_back({"gain.vst3",
                     [&] {
                         ::processing::PluginInfo info;
                         info.location = gain;
                         info.plugin_type = kel::processing::kFormatVst3;
                         return factory().getPluginCreator()(view, info);
                     },
                     "kel.gui.vst3x.Plugin", pluginName});
    cases.push_back({"receiver", [&] { return factory().getRemoteChReceiverCreator(channel)(view); },
                     "kel.gui.interprocess.RemoteChReceiver", [](const auto&) { return std::string(); }});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each row, because the nodes of earlier rows stay in the graph.
        const auto nodesBefore = graphNodes();
        auto node = c.create();
        ASSERT_NE(node, nullptr);
        EXPECT_GT(graphNodes(), nodesBefore);  // the processor and its port nodes
        EXPECT_EQ(node->getTypeName(), c.typeName);
        EXPECT_EQ(flagsOn(node), 1u);
        auto processor = std::dynamic_pointer_cast<kel::processing::IProcessor>(map().getModel(node));
        ASSERT_NE(processor, nullptr);
        // Both counts must hold before the loops below index the ports by the model's numbers.
        ASSERT_EQ(static_cast<int>(node->getInputPorts().size()), processor->getNumInputs());
        ASSERT_EQ(static_cast<int>(node->getOutputPorts().size()), processor->getNumOutputs());
        for (int i = 0; i < processor->getNumInputs(); ++i)
            EXPECT_EQ(map().getModel(node->getInputPorts()[static_cast<std::size_t>(i)]), processor->getInput(i));
        for (int i = 0; i < processor->getNumOutputs(); ++i)
            EXPECT_EQ(map().getModel(node->getOutputPorts()[static_cast<std::size_t>(i)]), processor->getOutput(i));
        const std::string name = c.expectedName(processor);
        if (!name.empty()) {
            EXPECT_EQ(node->getName(), name);
            EXPECT_EQ(node->getUpperFlagText(), name);
        }
        // The row is recognised by its label, so changing the label in the table without changing
        // it here would silently drop this check. The same goes for "receiver" below.
        if (c.what == "3BandEQ bridged") {
            auto plugin = std::dynamic_pointer_cast<kel::processing::IPluginAdapter>(processor);
            ASSERT_NE(plugin, nullptr);
            EXPECT_TRUE(plugin->isBridged());
        }
        if (c.what == "receiver") {
            // The channel's name is kept exactly as given, quote and brackets included.
            auto adapter = std::dynamic_pointer_cast<kel::processing::ProcessorAdapter>(processor);
            ASSERT_NE(adapter, nullptr);
            auto receiver = std::dynamic_pointer_cast<kel::processing::interprocess::RemoteChReceiver>(adapter->getProcessor());
            ASSERT_NE(receiver, nullptr);
            EXPECT_EQ(receiver->getChannelName(), channel);
        }
    }
    sender.kill(SIGTERM);  // it unpublishes its channel and leaves
    // The skip comes last so that the other rows still run and are checked when the plug-in is
    // missing. googletest reports a failure recorded earlier as a failure, not as a skip.
    if (!haveEq)
        GTEST_SKIP() << threeBandEq << " is not installed (dpf-plugins-vst): the bridged row did not run";
}
