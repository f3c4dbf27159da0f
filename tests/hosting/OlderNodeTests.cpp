// The older VST 2 node: made new through the model factory, in current chunks beside the current
// node, and in a chunk as the oldest writer made it (its class in the older set's slot 15).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <sstream>

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/version.hpp>

#include "gui/ViewModelMap.h"
#include "hosting/HostingRig.h"
#include "processing/Plugin.h"
#include "processing/concreteAdapter/ADSRTrigger.h"
#include "processing/concreteAdapter/DCTester.h"
#include "processing/concreteAdapter/MidiProcessor.h"
#include "processing/concreteAdapter/Pan.h"
#include "processing/concreteAdapter/PeakTracker.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/concreteAdapter/switches/FixTimeValue.h"
#include "processing/concreteAdapter/switches/InputStep.h"
#include "processing/concreteAdapter/switches/InputSwitch.h"
#include "processing/concreteAdapter/switches/OutputStep.h"
#include "processing/concreteAdapter/switches/OutputSwitch.h"
#include "processing/concreteAdapter/switches/SyncTranslator.h"
#include "processing/dspTools/FadeValueImpl.h"
#include "processing/dspTools/Tweens.h"
#include "processing/graph/EndNode.h"
#include "processing/graph/Graph.h"
#include "processing/graph/GraphJanitor.h"
#include "processing/graph/StartNode.h"
#include "processing/hosting/ShellPluginException.h"
#include "processing/model/ModelFactory.h"
#include "processing/model/NodeConnection.h"
#include "processing/model/ParameterAdapter.h"
#include "processing/model/ParameterConnection.h"
#include "processing/model/PluginAdapter.h"
#include "processing/model/ProcessorAdapter.h"
#include "processing/node/NOPNode.h"
#include "processing/node/ProcessAdapterNode.h"
#include "processing/parameter/ExpConnection.h"
#include "processing/parameter/InverseConnection.h"
#include "processing/parameter/LogConnection.h"
#include "processing/parameter/MinMaxConnection.h"
#include "processing/parameter/MultiplierConnection.h"
#include "processing/parameter/OffsetConnection.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/legacy/VSTPlugin2x.h"
#include "state/StateRig.h"
#include "support/OlderChunkWriter.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace corvane::test {

// The oldest writer's host information record: the empty base, class version 0.
class OlderHost : public KindHostInfo {
public:
    // Kind 3 is the bridge program's, the kind the tests below also give to the nodes they create
    // directly.
    OlderHost() : KindHostInfo(3) {}
    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        // Only the base is archived. The kind held by KindHostInfo stays out of the chunk, because
        // the record being imitated has no fields of its own.
        archive & boost::serialization::base_object<kel::processing::IHostInfo>(*this);
    }
};

}  // namespace corvane::test

// The macro specialises a Boost template, so it has to stand at global scope; that is why the
// namespace closes above and the test code opens another one below.
BOOST_CLASS_VERSION(corvane::test::OlderHost, 0)

namespace {

using namespace corvane::test;
namespace pp = ::processing;
namespace vst2 = platform::vst2;
namespace fs = std::filesystem;

// Goes through the factory with the class name and location in one text, the same form the
// controller is given in the chunk tests below. Exceptions from opening the plug-in reach the
// caller, which the shell test relies on.
std::shared_ptr<pp::VSTPlugin> createOlder(const std::string& location, const std::shared_ptr<kel::processing::IHostInfo>& host)
{
    return kel::processing::ModelFactory::instance().createPlugin<pp::VSTPlugin>(
        "kel.processing.legacy.VST2xPlugin('" + location + "')", host);
}

// Collects the graph's owned objects that are a T or derived from it, in the graph's order, and
// skips the others. The tests take the first with at(0), so a node that was not restored ends the
// test with an exception rather than an invalid access.
template <class T>
std::vector<std::shared_ptr<T>> nodesOf(kel::processing::CorvanePlug& plug)
{
    std::vector<std::shared_ptr<T>> nodes;
    for (const auto& object : plug.getGraph()->getOwnedObjects())
        if (auto node = std::dynamic_pointer_cast<T>(object))
            nodes.push_back(node);
    return nodes;
}

// Talks to the test effect directly, past the node's own methods: the command travels as the
// dispatcher's index, with value and opt beside it and no pointer. The result is the effect's own
// answer. It needs a loaded node, since the effect is dereferenced at once.
vst2::VstIntPtr command(pp::VSTPlugin& node, int command, vst2::VstIntPtr value = 0, float opt = 0.0f)
{
    auto* effect = node.getEffect();
    return effect->dispatcher(effect, vst2::effVendorSpecific, command, value, nullptr, opt);
}

// A chunk as the oldest writer made it: a graph holding an older node between input and output.
std::string olderChunk(const std::string& location, float gain)
{
    // The host information is an OlderHost so that the archive receives the old, empty record when
    // the graph is written.
    auto host = std::make_shared<OlderHost>();
    auto graph = pp::Graph::create(host, 1, 1);
    auto node = pp::makeObject<pp::VSTPlugin>(host, location);
    // Set before writing, so the chunk carries this gain and a reader can tell a restored value
    // from the plug-in's default.
    node->getParameter(0)->setValue(gain);
    {
        // The janitor lives only in this block and is gone before the graph is written.
        auto janitor = graph->getJanitor();
        janitor->addProcessAdapter(node);
        janitor->connect(graph->getStartNode(), node->getInputNode(0));
        janitor->connect(node->getOutputNode(0), graph->getEndNode());
    }
    return writeOlderChunk<pp::VSTPlugin>(host, graph);
}

class OlderNodeTest : public ::testing::Test {
protected:
    // Records the dialogs requested during a test, so that a test can demand none at all or look
    // at the text of one.
    ScriptedDialogs::Scope dialogs;
    FakeHost host;
};

TEST_F(OlderNodeTest, aNewOlderNodeOpensItsPluginDirectly)
{
    auto info = std::make_shared<KindHostInfo>(3);
    auto node = createOlder(testPlugin("hostingTest"), info);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isLoaded());
    // The older node works on the effect itself and has no implementation object behind it.
    EXPECT_EQ(node->getImpl(), nullptr);
    EXPECT_EQ(node->getName(), "Hosting Test");
    EXPECT_EQ(node->getVendor(), "Corvane Tests");
    // The id comes as decimal text: 0x48547374 reads 1213494132.
    EXPECT_EQ(node->getUidText(), std::to_string(0x48547374));
    EXPECT_EQ(node->getPluginFormat(), 1);
    EXPECT_EQ(node->getNumInputNodes(), 1);
    EXPECT_EQ(node->getNumOutputNodes(), 1);
    EXPECT_EQ(node->getNumParameters(), 2);
    EXPECT_EQ(node->getParameter(0)->getName(), "Gain");
    // With two parameters, 2 is the first index past the end; it throws instead of returning null.
    EXPECT_THROW(node->getParameter(2), std::out_of_range);
    EXPECT_EQ(node->getProgramName(1), "Init 1");
    EXPECT_FLOAT_EQ(node->getEditorX()->getValue(), 0.72f);
    node->getEditorVisibility()->setValue(0.6f);
    EXPECT_EQ(node->getEditorVisibility()->getDisplayText(), "open");
    EXPECT_TRUE(node->acceptsMidi());

    // Automation comes through the one host callback, without an echo.
    command(*node, kAutomate, 1, 0.9f);
    // The command above made the plug-in report 0.9 for parameter 1, and the node has to follow.
    // The counts asked for after each step then read 1, 2 and 3. If the node sent a reported value
    // back to the plug-in, the first count would already be 2.
    EXPECT_FLOAT_EQ(node->getParameter(1)->getValue(), 0.9f);
    EXPECT_EQ(command(*node, kSetParameterCount, 1), 1);
    // A report on the plug-in's own scale (0.3 passed as 1.2) takes the value the plug-in holds.
    command(*node, kAutomateOwnScale, 1, 0.3f);
    EXPECT_FLOAT_EQ(node->getParameter(1)->getValue(), 0.3f);
    EXPECT_EQ(command(*node, kSetParameterCount, 1), 2);
    node->getParameter(1)->setValue(0.4f);
    // A value set on the node itself does have to reach the plug-in, which raises the count once
    // more.
    EXPECT_EQ(command(*node, kSetParameterCount, 1), 3);
    PropertyLog log;
    node->addPropertyListener(log.listener());
    command(*node, kSetLatency, 32);
    // The event carries the old and the new delay, here 0 and 32, and the node's own getter must
    // agree with it.
    EXPECT_EQ(log.last<int>("process delay"), std::make_pair(0, 32));
    EXPECT_EQ(node->processDelay(), 32);
}

TEST_F(OlderNodeTest, itsStateTextIsTakenBackByItselfAndRefusedByAnotherPlugin)
{
    auto info = std::make_shared<KindHostInfo>(3);
    auto node = createOlder(testPlugin("hostingTest"), info);
    node->getParameter(0)->setValue(0.125f);
    const std::string text = node->getStateText();
    ASSERT_FALSE(text.empty());
    // Moves the gain away from the stored 0.125 first; without this the comparison below would
    // hold even if setStateText did nothing.
    node->getParameter(0)->setValue(0.5f);
    node->setStateText(text);
    EXPECT_EQ(node->getStateText(), text);

    // The part after the @ chooses one plug-in of the shell, which makes this node a different
    // plug-in from the one that wrote the text.
    auto other = createOlder(testPlugin("hostingShell") + "@5678", info);
    // Caught by hand because the message is compared too. FAIL() covers the case where nothing is
    // thrown.
    try {
        other->setStateText(text);
        FAIL() << "another plug-in took the text";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "preset data dosen't match to plugin");
    }
}

TEST_F(OlderNodeTest, missingModulesAndShellsWithoutAnId)
{
    auto info = std::make_shared<KindHostInfo>(3);
    // A module that is not there still gives a node, without channels, parameters or state, so a
    // circuit naming it can exist. The name falls back to the file name without folder and
    // extension.
    auto missing = createOlder("/nowhere/older.so", info);
    EXPECT_FALSE(missing->isLoaded());
    EXPECT_EQ(missing->getText(), "could not load /nowhere/older.so");
    EXPECT_EQ(missing->getNumInputNodes(), 0);
    EXPECT_EQ(missing->getNumParameters(), 0);
    EXPECT_EQ(missing->getProgram(), -1);
    EXPECT_EQ(missing->getName(), "older");
    EXPECT_EQ(missing->getStateText(), "");
    // A shell without a chosen plug-in is treated differently from a missing file: creation
    // throws, and no node comes back.
    EXPECT_THROW(createOlder(testPlugin("hostingShell"), info), pp::ShellPluginException);
}

TEST_F(OlderNodeTest, aCurrentChunkWithBothNodesReadsAndWritesBackIdentically)
{
    auto original = makeStatePlug();
    auto controller = original->getModelController();
    auto older = controller->createProcessor("kel.processing.legacy.VST2xPlugin('" + testPlugin("hostingTest") + "')", false);
    auto current = controller->createProcessor("kel.processing.vst2x.Plugin('" + testPlugin("hostingTest") + "')", false);
    // Entry, older node, current node, exit: the signal passes both, so the sound below depends on
    // both gains.
    controller->connectNodes(controller->getEntry(0), older->getInput(0));
    controller->connectNodes(older->getOutput(0), current->getInput(0));
    controller->connectNodes(current->getOutput(0), controller->getExit(0));
    nodesOf<pp::VSTPlugin>(*original).at(0)->getParameter(0)->setValue(0.25f);
    nodesOf<kel::processing::Plugin>(*original).at(0)->getParameter(0)->setValue(0.75f);
    const auto sound = render(*original, 4, 0.5f);
    // The test effect multiplies by twice its gain parameter: 0.25 gives 0.5 and 0.75 gives 1.5,
    // so an input of 0.5 comes out as 0.375. Two different gains also show up if the nodes' states
    // are exchanged.
    EXPECT_FLOAT_EQ(sound.back(), 0.5f * 0.5f * 1.5f);
    const std::string chunk = chunkOf(*original);

    auto copy = makeStatePlug();
    ASSERT_GT(load(*copy, chunk), 0);
    EXPECT_EQ(chunkOf(*copy), chunk);
    // The samples are compared exactly, since the copy runs the same plug-ins with the same
    // values.
    EXPECT_EQ(render(*copy, 4, 0.5f), sound);
    EXPECT_FLOAT_EQ(nodesOf<pp::VSTPlugin>(*copy).at(0)->getParameter(0)->getValue(), 0.25f);
    EXPECT_FALSE(nodesOf<pp::VSTPlugin>(*copy).at(0)->isOutputStopped());
    // Reading an intact chunk must not ask the user anything or show a warning.
    EXPECT_TRUE(dialogs->requests().empty());
}

TEST_F(OlderNodeTest, anOldestChunkHoldingTheOlderNodeIsReadAndWrittenAsCurrent)
{
    const std::string chunk = olderChunk(testPlugin("hostingTest"), 0.125f);
    auto plug = makeStatePlug();
    // The result is the number of bytes read, and the old chunk has to be used up to its end.
    ASSERT_EQ(load(*plug, chunk), static_cast<std::int32_t>(chunk.size()));
    auto older = nodesOf<pp::VSTPlugin>(*plug);
    ASSERT_EQ(older.size(), 1u);
    EXPECT_FLOAT_EQ(older[0]->getParameter(0)->getValue(), 0.125f);
    // An input of 0.5 times twice the gain of 0.125 gives 0.125; that this equals the parameter
    // itself is a coincidence of the numbers.
    EXPECT_FLOAT_EQ(render(*plug, 4, 0.5f).back(), 0.125f);
    // The rewritten chunk is not compared with the old one, whose format differs. Instead it has
    // to come back unchanged after being loaded and saved once more.
    const std::string current = chunkOf(*plug);
    auto again = makeStatePlug();
    ASSERT_GT(load(*again, current), 0);
    EXPECT_EQ(chunkOf(*again), current);
    EXPECT_TRUE(dialogs->requests().empty());
}

TEST_F(OlderNodeTest, aStoredNodeWhosePluginNowHasOtherOutputsIsStoppedAndSilent)
{
    const auto folder = fs::temp_directory_path() / ("corvane-older-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const auto location = (folder / "swap.so").string();
    // Works on a copy because the chunk stores the path, and the test needs to put another plug-in
    // under that same path later.
    fs::copy_file(testPlugin("hostingTest"), location);
    std::string chunk;
    {
        // The first circuit lives only in this block. Its plug-in has to be released before the
        // file is exchanged, or the system's loader could hand out the module still open under
        // this path. Only the chunk text is kept.
        auto original = makeStatePlug();
        auto controller = original->getModelController();
        auto older = controller->createProcessor("kel.processing.legacy.VST2xPlugin('" + location + "')", false);
        controller->connectNodes(controller->getEntry(0), older->getInput(0));
        controller->connectNodes(older->getOutput(0), controller->getExit(0));
        chunk = chunkOf(*original);
    }
    // Removed first because copy_file without options fails on an existing target.
    fs::remove(location);
    fs::copy_file(testPlugin("hostingTest4"), location);
    auto copy = makeStatePlug();
    // The changed plug-in does not make the chunk invalid: loading succeeds, and only this node's
    // output is stopped.
    ASSERT_GT(load(*copy, chunk), 0);
    auto node = nodesOf<pp::VSTPlugin>(*copy).at(0);
    EXPECT_TRUE(node->isOutputStopped());
    for (float sample : render(*copy, 2, 0.5f))
        ASSERT_EQ(sample, 0.0f);
    // The warning waits for the window thread.
    auto* toolkit = vardun::tavik::components::WindowToolkit::getDefaultToolkit();
    // Loading does not show the warning itself, so the test pumps the window toolkit until the
    // request turns up. The limit of three seconds turns a warning that never comes into a failure
    // below instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (dialogs->requests().empty() && std::chrono::steady_clock::now() < deadline) {
        toolkit->pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Has to stop the test on failure, as the next check reads the first request.
    ASSERT_EQ(dialogs->requests().size(), 1u) << "the I/O warning never showed";
    // The qualified call takes the name from PObject, whatever name the node's own class would
    // give.
    EXPECT_EQ(dialogs->requests()[0].text, node->PObject::getName() +
                                               " I/O configuration has changed. Plugin output ist stopped until reload!");
    copy.reset();
    fs::remove_all(folder);
}

}  // namespace
