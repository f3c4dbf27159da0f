#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "hosting/HostingRig.h"
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "com/Settings.h"
#include "processing/Plugin.h"
#include "processing/collection/CrashJournal.h"
#include "processing/hosting/ShellPluginException.h"
#include "processing/model/ModelFactory.h"
#include "processing/model/ProcessorAdapter.h"
#include "processing/pluginTypes/VSTPluginImpl.h"
#include "state/StateRig.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/dsp/IMidiEvents.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/geometry/Point2D.h"

namespace {

using namespace corvane::test;
using kel::processing::Plugin;
namespace fs = std::filesystem;
namespace vst2 = platform::vst2;

std::shared_ptr<Plugin> createNode(const std::string& type, const std::string& location,
                                   const std::shared_ptr<kel::processing::IHostInfo>& host)
{
    return kel::processing::ModelFactory::instance().createPlugin<Plugin>(
        "kel.processing." + type + "('" + location + "')", host);
}

/// The hosted plug-in nodes of an instance's graph, in owned order.
std::vector<std::shared_ptr<Plugin>> pluginsOf(kel::processing::CorvanePlug& plug)
{
    std::vector<std::shared_ptr<Plugin>> plugins;
    for (const auto& object : plug.getGraph()->getOwnedObjects())
        if (auto plugin = std::dynamic_pointer_cast<Plugin>(object))
            plugins.push_back(plugin);
    return plugins;
}

vst2::VstIntPtr command(Plugin& node, int command, vst2::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
{
    auto* effect = std::dynamic_pointer_cast<kel::processing::VSTPluginImpl>(node.getImpl())->getEffect();
    return effect->dispatcher(effect, vst2::effVendorSpecific, command, value, ptr, opt);
}

/// input -> the plug-in at `location` -> output, the plug-in's gain parameter at `gain`.
std::shared_ptr<Plugin> buildPluginCircuit(kel::processing::CorvanePlug& plug, const std::string& location, float gain)
{
    auto controller = plug.getModelController();
    auto processor = controller->createProcessor("kel.processing.vst2x.Plugin('" + location + "')", false);
    controller->connectNodes(controller->getEntry(0), processor->getInput(0));
    controller->connectNodes(processor->getOutput(0), controller->getExit(0));
    auto node = pluginsOf(plug).at(0);
    node->getParameter(0)->setValue(gain);
    return node;
}

class PluginNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("corvane-node-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    /// A copy of a test effect under a name of the test's own, so it can be replaced or removed.
    std::string place(const std::string& effect, const std::string& name = "placed.so")
    {
        const auto path = folder / name;
        fs::remove(path);
        fs::copy_file(testPlugin(effect), path);
        return path.string();
    }

    ScriptedDialogs::Scope dialogs;
    FakeHost host;
    fs::path folder;
};

TEST_F(PluginNodeTest, aNewNodeHasOneNodePerChannelPairAndItsEditorParameters)
{
    auto info = std::make_shared<KindHostInfo>(3);
    auto two = createNode("vst2x.Plugin", testPlugin("hostingTest"), info);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->getNumInputNodes(), 1);
    EXPECT_EQ(two->getNumOutputNodes(), 1);
    EXPECT_EQ(two->getInputNode(0)->getName(), "unnamed InputNode(0)");
    EXPECT_EQ(two->getName(), "Hosting Test");
    EXPECT_EQ(two->getNumParameters(), 2);
    EXPECT_EQ(two->getPluginInfo().location, testPlugin("hostingTest"));
    EXPECT_EQ(two->getPluginInfo().plugin_type, 1);
    auto four = createNode("unknown-plugin.Plugin", testPlugin("hostingTest4"), info);
    EXPECT_EQ(four->getNumOutputNodes(), 2);
    EXPECT_EQ(four->getOutputNode(1)->getName(), "unnamed OutputNode(1)");

    auto x = two->getEditorX();
    EXPECT_EQ(x->getName(), "editor_X");
    EXPECT_FLOAT_EQ(x->getValue(), -1.0f);
    EXPECT_FLOAT_EQ(x->getMinimum(), -2.0f);
    EXPECT_EQ(x->getDisplayText(), "not set");
    PropertyLog log;
    two->addPropertyListener(log.listener());
    x->setValue(0.0f);
    EXPECT_EQ(x->getDisplayText(), "not set");
    x->setValue(0.3f);
    EXPECT_EQ(x->getDisplayText(), "");
    using Point = vardun::tavik::Point2D;
    EXPECT_DOUBLE_EQ(log.last<Point>("editor-position").second.x, 0.3f);
    EXPECT_DOUBLE_EQ(log.last<Point>("editor-position").second.y, -1.0);
    auto visible = two->getEditorVisibility();
    visible->setValue(0.5f);
    EXPECT_EQ(visible->getDisplayText(), "closed");
    EXPECT_FALSE(log.last<bool>("editor-openstate").second);
    visible->setValue(0.51f);
    EXPECT_EQ(visible->getDisplayText(), "open");
    EXPECT_TRUE(log.last<bool>("editor-openstate").second);
}

TEST_F(PluginNodeTest, formatsWithoutAnImplementationMakeNoNode)
{
    auto info = std::make_shared<KindHostInfo>(3);
    try {
        createNode("au.Plugin", testPlugin("hostingTest"), info);
        FAIL() << "an au node was made";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "try to creating plugin without impl.");
    }
}

TEST_F(PluginNodeTest, probingFillsTheInformationAndLeavesNothingOpen)
{
    auto info = std::make_shared<KindHostInfo>(3);
    processing::PluginInfo probed;
    probed.location = testPlugin("hostingTest");
    Plugin::probePluginInfo(info, probed);
    EXPECT_EQ(probed.name, "Hosting Test");
    EXPECT_EQ(probed.access, 1);
    processing::PluginInfo missing;
    missing.location = "/nowhere/gone.so";
    Plugin::probePluginInfo(info, missing);
    EXPECT_EQ(missing.access, 2);
    EXPECT_EQ(missing.name, "gone");
    processing::PluginInfo shell;
    shell.location = testPlugin("hostingShell");
    EXPECT_THROW(Plugin::probePluginInfo(info, shell), processing::ShellPluginException);
    EXPECT_THROW(Plugin::probePluginInfo(nullptr, shell), vardun::com::exceptions::IllegalStateException);
}

TEST_F(PluginNodeTest, aCircuitWithAPluginSoundsAndReadsBackAsItWasSaved)
{
    auto original = makeStatePlug();
    const auto location = place("hostingTest");
    buildPluginCircuit(*original, location, 0.25f);  // gain 0.5
    const auto sound = render(*original, 4, 0.5f);
    EXPECT_FLOAT_EQ(sound.front(), 0.25f);
    EXPECT_FLOAT_EQ(sound.back(), 0.25f);
    const std::string chunk = chunkOf(*original);

    auto copy = makeStatePlug();
    ASSERT_GT(load(*copy, chunk), 0);
    EXPECT_EQ(chunkOf(*copy), chunk);
    EXPECT_EQ(render(*copy, 4, 0.5f), sound);
    auto node = pluginsOf(*copy).at(0);
    EXPECT_FLOAT_EQ(node->getParameter(0)->getValue(), 0.25f);
    EXPECT_TRUE(node->isProcessingEnabled());
    EXPECT_TRUE(dialogs->requests().empty());
}

TEST_F(PluginNodeTest, anEditThePluginReportsWronglyIsSavedAsThePluginHoldsIt)
{
    // Its editor took 0.375 (a gain of 0.75) and reported it on a scale of its own, or before
    // taking it; no editor idle came between the edit and the save. Without a chunk of its own the
    // plug-in gets back only what the node saved.
    for (const std::string effect : {"hostingTest", "hostingChunkless"})
    for (const int report : {kAutomateOwnScale, kAutomateBeforeTaking}) {
        SCOPED_TRACE(effect + " report " + std::to_string(report));
        const auto location = place(effect, effect + ".so");
        auto original = makeStatePlug();
        auto node = buildPluginCircuit(*original, location, 0.25f);
        command(*node, report, 0, nullptr, 0.375f);
        const std::string chunk = chunkOf(*original);
        const std::string shownWhenSaved = node->getParameter(0)->getDisplay();
        EXPECT_FLOAT_EQ(node->getParameter(0)->getValue(), 0.375f);
        EXPECT_EQ(shownWhenSaved, "0.375");

        auto copy = makeStatePlug();
        ASSERT_GT(load(*copy, chunk), 0);
        auto restored = pluginsOf(*copy).at(0);
        EXPECT_FLOAT_EQ(restored->getParameter(0)->getValue(), 0.375f);
        EXPECT_EQ(restored->getParameter(0)->getDisplay(), shownWhenSaved);
        EXPECT_FLOAT_EQ(render(*copy, 2, 0.5f).back(), 0.375f) << "the reopened circuit plays another gain";
    }
}

TEST_F(PluginNodeTest, aSwappedModuleWithOtherOutputsIsSilentAndSaysWhy)
{
    const auto location = place("hostingTest");
    std::string chunk;
    {
        auto original = makeStatePlug();
        buildPluginCircuit(*original, location, 0.25f);
        chunk = chunkOf(*original);
    }
    place("hostingTest4");
    auto copy = makeStatePlug();
    ASSERT_GT(load(*copy, chunk), 0);
    auto node = pluginsOf(*copy).at(0);
    EXPECT_FALSE(node->isProcessingEnabled());
    EXPECT_EQ(node->getText(),
              " I/O configuration has changed between save and restore. Processing is stopped. Please remove and load new.");
    for (float sample : render(*copy, 2, 0.5f))
        ASSERT_EQ(sample, 0.0f);
}

TEST_F(PluginNodeTest, aMissingModuleKeepsTheStoredNodesAndNamesThePath)
{
    const auto location = place("hostingTest");
    std::string chunk;
    {
        auto original = makeStatePlug();
        buildPluginCircuit(*original, location, 0.25f);
        chunk = chunkOf(*original);
    }
    fs::remove(location);
    auto copy = makeStatePlug();
    ASSERT_GT(load(*copy, chunk), 0);
    auto node = pluginsOf(*copy).at(0);
    EXPECT_EQ(node->getNumInputNodes(), 1);
    EXPECT_EQ(node->getNumOutputNodes(), 1);
    EXPECT_EQ(node->getText(), "Hosting Test: could not load " + location);
    EXPECT_FALSE(node->isProcessingEnabled());
    // The stored parameters stay, with their values, for the plug-in's return.
    ASSERT_EQ(node->getNumParameters(), 2);
    EXPECT_FLOAT_EQ(node->getParameter(0)->getValue(), 0.25f);
    for (float sample : render(*copy, 2, 0.5f))
        ASSERT_EQ(sample, 0.0f);
    // Saved again, it is what was stored, so it can come back once the file does.
    EXPECT_EQ(chunkOf(*copy), chunk);
    auto again = makeStatePlug();
    ASSERT_GT(load(*again, chunkOf(*copy)), 0);
    EXPECT_EQ(pluginsOf(*again).at(0)->getPluginInfo().location, location);
}

TEST_F(PluginNodeTest, aModuleThatEndedItsHostWhileLoadingStaysOutAndTheRestPlays)
{
    // The crash journal lives in the install folder: this test's folder stands in for it.
    auto& settings = com::Settings::instance();
    struct Restore {
        com::Settings& settings;
        std::string folder;
        ~Restore()
        {
            if (!folder.empty())
                settings.init(folder);
        }
    } restore{settings, settings.getBaseFolder()};
    settings.init(folder.string());
    const auto location = place("hostingTest");
    std::string chunk;
    {
        auto original = makeStatePlug();
        buildPluginCircuit(*original, location, 0.25f);
        addVolumeBeside(*original, 0.3f);
        chunk = chunkOf(*original);
    }
    place("hostileCrash");

    // The first load ends its host, as any plug-in crashing in process does.
    const pid_t child = ::fork();
    if (child == 0) {
        auto plug = makeStatePlug();
        load(*plug, chunk);
        ::_exit(0);
    }
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 1000 && !ended; ++i) {
        ended = ::waitpid(child, &status, WNOHANG) == child;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the host loading the crashing module did not end within 10 s";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << "wait status " << status;

    // Every later load opens: the node says why and stays silent, the rest of the circuit plays,
    // and the stored node is saved as it was.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto copy = makeStatePlug();
        ASSERT_GT(load(*copy, chunk), 0);
        auto node = pluginsOf(*copy).at(0);
        EXPECT_EQ(node->getText(), std::string("Hosting Test: not loaded: ") + com::CrashJournal::kEndedWhileLoading +
                                       "; it stays out of process until a rescan finds it sound");
        EXPECT_FALSE(node->isProcessingEnabled());
        EXPECT_FLOAT_EQ(render(*copy, 4, 0.5f).back(), 0.15f);
        EXPECT_EQ(chunkOf(*copy), chunk);
    }
    EXPECT_THROW(createNode("vst2x.Plugin", location, std::make_shared<KindHostInfo>(0)), vardun::com::exceptions::IllegalStateException);

    // Once the mark is gone (a rescan found the module sound), it loads again.
    place("hostingTest");
    com::CrashJournal::ofCollection().clear(location);
    auto healed = makeStatePlug();
    ASSERT_GT(load(*healed, chunk), 0);
    EXPECT_TRUE(pluginsOf(*healed).at(0)->isProcessingEnabled());
    EXPECT_FLOAT_EQ(render(*healed, 4, 0.5f).back(), 0.15f + 0.25f);
    EXPECT_EQ(fs::file_size(folder / com::CrashJournal::kFileName), 0u) << "the mark and the loads are gone";
}

TEST_F(PluginNodeTest, aChunklessPluginGetsItsStoredParametersBackOnLoad)
{
    if (!fs::exists(kThreeBandEq))
        GTEST_SKIP() << "dpf-plugins-vst is not installed";
    auto original = makeStatePlug();
    buildPluginCircuit(*original, kThreeBandEq, 0.8f);
    const std::string chunk = chunkOf(*original);
    auto copy = makeStatePlug();
    ASSERT_GT(load(*copy, chunk), 0);
    auto node = pluginsOf(*copy).at(0);
    auto* effect = std::dynamic_pointer_cast<kel::processing::VSTPluginImpl>(node->getImpl())->getEffect();
    EXPECT_FLOAT_EQ(node->getParameter(0)->getValue(), 0.8f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.8f);
    EXPECT_EQ(chunkOf(*copy), chunk);
}

TEST_F(PluginNodeTest, aPluginsLatencyIsTheNodesDelayAndReachesTheHost)
{
    auto plug = makeStatePlug();
    auto node = buildPluginCircuit(*plug, testPlugin("hostingTest"), 0.25f);
    auto controller = plug->getModelController();
    controller->connectNodes(controller->getEntry(0), controller->getExit(0));
    command(*node, kSetLatency, 100);
    EXPECT_EQ(node->processDelay(), 100);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (plug->getGraph()->getProcessDelay() != 100 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(plug->getGraph()->getProcessDelay(), 100) << "the graph did not take the plug-in's latency";
    while (plug->getAeffect()->initialDelay != 100 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(plug->getAeffect()->initialDelay, 100) << "the host was not told";
    EXPECT_GT(host.count(vst2::audioMasterIOChanged), 0);
    // The direct path is delayed by the latency the plug-in reported (this test effect reports it
    // without delaying): an impulse comes out at 0 through the plug-in (gain 0.5) and at 100 direct.
    render(*plug, 4, 0.0f);
    std::vector<float> inLeft(256, 0.0f), inRight(256, 0.0f), outLeft(256), outRight(256);
    inLeft[0] = inRight[0] = 1.0f;
    float* inputs[2] = {inLeft.data(), inRight.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    plug->processReplacing(inputs, outputs, 256);
    EXPECT_FLOAT_EQ(outLeft[0], 0.5f);
    EXPECT_FLOAT_EQ(outLeft[100], 1.0f);
    EXPECT_FLOAT_EQ(outLeft[1] + outLeft[99] + outLeft[101], 0.0f);
}

TEST_F(PluginNodeTest, insideThePluginRequestsGoToTheRealHostAsCorvanesOwn)
{
    auto plug = makeStatePlug();
    plug->setEffect(plug.get());
    plug->setAudioMaster(FakeHost::callback());
    auto node = buildPluginCircuit(*plug, testPlugin("hostingTest"), 0.25f);
    char product[256] = {};
    const auto before = host.count(vst2::audioMasterGetProductString);
    command(*node, kAskProduct, 0, product);
    EXPECT_EQ(host.count(vst2::audioMasterGetProductString), before + 1);
    char text[] = "somethingTheHostKnows";
    host.canDo.insert(text);
    EXPECT_EQ(command(*node, kAskCanDo, 0, text), 1);
    // MIDI out is answered inside: the node's listeners get it.
    std::vector<int> notes;
    auto connection = node->addMidiListener([&notes](void*, const std::shared_ptr<vardun::dsp::IMidiEvents>& list) {
        notes.push_back(list->getMidiEvent(0).data[1]);
    });
    EXPECT_EQ(command(*node, kSendNote, 70), 1);
    EXPECT_EQ(notes, std::vector<int>{70});
    EXPECT_EQ(host.count(vst2::audioMasterProcessEvents), 0);
}

}  // namespace
