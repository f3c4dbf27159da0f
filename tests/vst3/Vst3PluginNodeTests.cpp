// A VST 3 bundle as a hosted plug-in node inside a plug-in instance: its state through the
// instance's own chunk, its latency reaching the graph and the host, probing a bundle, and a stored
// node whose plug-in is gone or refuses its state (of either format) beside one that works.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "processing/Plugin.h"
#include "processing/hosting/PluginArchitectureMissmatch.h"
#include "processing/hosting/ShellPluginException.h"
#include "processing/node/IHostInfo.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/PluginFactory.h"
#include "processing/pluginTypes/vst3/VST3PluginImpl.h"
#include "state/StateRig.h"
#include "support/FakeHostInfo.h"
#include "vst3/Vst3Rig.h"

namespace {

using namespace corvane::test;
using kel::processing::Plugin;
namespace vst2 = platform::vst2;

// The first plug-in in the order of the graph's objects, or null if there is none, so callers
// assert on it. It identifies a node only in circuits with a single plug-in.
std::shared_ptr<Plugin> firstPlugin(kel::processing::CorvanePlug& plug)
{
    for (const auto& object : plug.getGraph()->getOwnedObjects())
        if (auto plugin = std::dynamic_pointer_cast<Plugin>(object))
            return plugin;
    return nullptr;
}

/// input -> the bundle -> output.
std::shared_ptr<Plugin> buildBundleCircuit(kel::processing::CorvanePlug& plug, const std::string& bundle)
{
    // The bundle's path travels inside the class name, in quotes. Only the first input and output
    // are wired, and the node is then looked up in the graph, so `plug` should hold no other
    // plug-in before.
    auto controller = plug.getModelController();
    auto processor = controller->createProcessor("kel.processing.vst3x.Plugin('" + testBundle(bundle) + "')", false);
    controller->connectNodes(controller->getEntry(0), processor->getInput(0));
    controller->connectNodes(processor->getOutput(0), controller->getExit(0));
    return firstPlugin(plug);
}

class Vst3PluginNode : public ::testing::Test {
protected:
    ScriptedDialogs::Scope dialogs;
    FakeHost host;
};

// Follows one value, 0.25, through a save and a load, and looks for it in three places: the host's
// parameter, the plug-in's controller and the rendered sound. Each could be right while another is
// not.
TEST_F(Vst3PluginNode, aChangedParameterAndThePluginsStateSurviveTheChunk)
{
    auto plug = makeStatePlug();
    auto node = buildBundleCircuit(*plug, "gain");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getName(), "Corvane Test Gain");
    ASSERT_EQ(node->getNumParameters(), 2);
    node->getParameter(0)->setValue(0.25f);
    // The input is a constant 1.0, so the output sample equals the gain.
    EXPECT_NEAR(render(*plug, 2, 1.0f)[10], 0.25f, 1e-6f);
    const auto chunk = chunkOf(*plug);

    auto other = makeStatePlug();
    ASSERT_GT(load(*other, chunk), 0);
    auto restored = firstPlugin(*other);
    ASSERT_TRUE(restored);
    EXPECT_FLOAT_EQ(restored->getParameter(0)->getValue(), 0.25f);
    auto impl = std::dynamic_pointer_cast<kel::processing::VST3PluginImpl>(restored->getImpl());
    ASSERT_TRUE(impl);
    // Asks the controller directly by the parameter's id, 100, which is not its index in the
    // node's list.
    EXPECT_DOUBLE_EQ(impl->getController()->getParamNormalized(100), 0.25);
    EXPECT_NEAR(render(*other, 2, 1.0f)[10], 0.25f, 1e-6f);
    // Saving the restored circuit must give the same chunk again, so repeated saving and loading
    // changes nothing.
    EXPECT_EQ(chunkOf(*other), chunk);
}

TEST_F(Vst3PluginNode, aChosenProgramSurvivesTheChunkAndAReadOnlyValueStaysThePluginsOwn)
{
    auto plug = makeStatePlug();
    auto node = buildBundleCircuit(*plug, "programs");
    ASSERT_TRUE(node);
    ASSERT_EQ(node->getNumParameters(), 5);
    // Kept to compare with after the load: the write below must neither take effect nor end up in
    // the chunk.
    const float rate = node->getParameter(1)->getValue();
    node->getParameter(1)->setValue(0.6f);  // "Sample Rate": refused
    node->getParameter(2)->setValue(0.5f);  // "Current Program": "Half"
    EXPECT_NEAR(render(*plug, 2, 1.0f)[10], 0.5f, 1e-6f);
    const auto chunk = chunkOf(*plug);

    auto other = makeStatePlug();
    ASSERT_GT(load(*other, chunk), 0);
    auto restored = firstPlugin(*other);
    ASSERT_TRUE(restored);
    EXPECT_FLOAT_EQ(restored->getParameter(2)->getValue(), 0.5f);
    EXPECT_EQ(restored->getParameter(2)->getDisplay(), "Half");
    // This parameter was never set here; it has to come back at the value the program brought.
    EXPECT_FLOAT_EQ(restored->getParameter(3)->getValue(), 0.5f);
    EXPECT_FLOAT_EQ(restored->getParameter(1)->getValue(), rate) << "a refused value was saved";
    EXPECT_NEAR(render(*other, 2, 1.0f)[10], 0.5f, 1e-6f);
}

// Finds the parameters by name and not by index, since their order is the plug-in's own affair.
// The test depends on an installed plug-in and is skipped without it.
TEST_F(Vst3PluginNode, aRealCompressorsProgramIsChosenFromItsNodeAndItsReadOnlyParametersStayItsOwn)
{
    const std::string bundle = "/usr/lib/vst3/ZamCompX2.vst3";
    if (!std::filesystem::exists(bundle))
        GTEST_SKIP() << bundle << " is not installed (zam-plugins)";
#if defined(__SANITIZE_ADDRESS__)
    // Another maker's objects carry no type information of this build, so the sanitizer's check of
    // virtual calls takes every call into them as a call on a wrong object; our own bundles run there.
    GTEST_SKIP() << "the sanitizer cannot check virtual calls into another maker's plug-in";
#endif
    auto plug = makeStatePlug();
    auto controller = plug->getModelController();
    auto processor = controller->createProcessor("kel.processing.vst3x.Plugin('" + bundle + "')", false);
    controller->connectNodes(controller->getEntry(0), processor->getInput(0));
    controller->connectNodes(processor->getOutput(0), controller->getExit(0));
    auto node = firstPlugin(*plug);
    ASSERT_TRUE(node);
    // `controls` gets only what is visible and writable; hidden or read-only parameters say
    // nothing about whether a program was applied.
    std::shared_ptr<processing::parameter::Parameter> program, rate;
    std::vector<std::shared_ptr<processing::parameter::Parameter>> controls;
    for (int i = 0; i < node->getNumParameters(); ++i) {
        const auto parameter = node->getParameter(i);
        if (parameter->getName() == "Current Program")
            program = parameter;
        else if (parameter->getName() == "Sample Rate")
            rate = parameter;
        else if (!parameter->isHidden() && !parameter->isReadOnly())
            controls.push_back(parameter);
    }
    ASSERT_TRUE(program && rate) << "no program list or sample rate parameter";
    EXPECT_TRUE(rate->isHidden() && rate->isReadOnly());
    // Also guards the division by getSteps() below.
    ASSERT_GE(program->getSteps(), 1) << "the program list has no steps";
    ASSERT_FALSE(controls.empty());

    // "Sample Rate" set from outside keeps the plug-in's value.
    const float heldRate = rate->getValue();
    rate->setValue(0.6f);
    EXPECT_FLOAT_EQ(rate->getValue(), heldRate);

    // The second program: its name shows, and the compressor's controls take its values.
    std::vector<float> before;
    for (const auto& control : controls)
        before.push_back(control->getValue());
    const std::string firstName = program->getDisplay();
    // Values run from 0 to 1 over the steps, so one step is the second program: with 4 steps, that
    // is five programs, it lies at 0.25.
    program->setValue(1.0f / static_cast<float>(program->getSteps()));
    // Two blocks run before the name and the controls are read again.
    render(*plug, 2, 0.5f);
    const std::string chosen = program->getDisplay();
    EXPECT_NE(chosen, firstName) << "the program's name did not change";
    std::vector<float> after;
    for (const auto& control : controls)
        after.push_back(control->getValue());
    // The lists are compared whole, so one changed control is enough; a program may leave others
    // as they were.
    EXPECT_NE(after, before) << "no control followed the program";

    const auto chunk = chunkOf(*plug);
    auto other = makeStatePlug();
    ASSERT_GT(load(*other, chunk), 0);
    auto restored = firstPlugin(*other);
    ASSERT_TRUE(restored);
    // Every control as chosen (the read-only ones are the plug-in's meters and settings).
    for (int i = 0; i < restored->getNumParameters(); ++i) {
        // Both nodes host the same plug-in, so equal indexes mean the same parameter.
        const auto parameter = restored->getParameter(i);
        SCOPED_TRACE(parameter->getName());
        if (parameter->isReadOnly())
            continue;
        EXPECT_FLOAT_EQ(parameter->getValue(), node->getParameter(i)->getValue());
        EXPECT_EQ(parameter->getDisplay(), node->getParameter(i)->getDisplay());
        // `chosen` was read before the save, so this also notices a program that changed in both
        // nodes since.
        if (parameter->getName() == "Current Program")
            EXPECT_EQ(parameter->getDisplay(), chosen);
    }
}

TEST_F(Vst3PluginNode, aLatencyChangeReachesTheGraphAndTheHost)
{
    auto plug = makeStatePlug();
    auto node = buildBundleCircuit(*plug, "gain");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->processDelay(), 0);
    // A baseline, as building the circuit may already have told the host of changes.
    const auto ioChanges = host.count(vst2::audioMasterIOChanged);
    node->getParameter(1)->setValue(0.1f);  // 100 samples
    // The node answers with the new latency at once, while the graph and the host follow later
    // from another thread and have to be waited for.
    EXPECT_EQ(node->processDelay(), 100);
    // One deadline for both waits below: together they may take 3 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (plug->getGraph()->getProcessDelay() != 100 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(plug->getGraph()->getProcessDelay(), 100) << "the graph did not take the plug-in's latency";
    // Written by the timer worker as the effect base writes it: read the same way.
    const auto hostsDelay = [&] { return std::atomic_ref<vst2::VstInt32>(plug->getAeffect()->initialDelay).load(); };
    // A wait of its own, since the graph can have the new latency before the host's field is
    // written.
    while (hostsDelay() != 100 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(hostsDelay(), 100) << "the host was not told";
    EXPECT_GT(host.count(vst2::audioMasterIOChanged), ioChanges);
}

// Each case saves a circuit with a sounding gain and a second node, makes that second node fail on
// loading, and checks that the gain still sounds and that saving again gives the same chunk.
TEST_F(Vst3PluginNode, aStoredPluginThatCannotBeMadeOrRefusesItsStateStaysSilentBesideOneThatSounds)
{
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const fs::path folder = fs::temp_directory_path() / ("corvane-kept-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    struct Case {
        std::string kind;
        std::string location;  // of the node that fails when loaded
        bool removeBeforeLoading;
        std::string error;
        bool otherArchitecture = false;  // when loading: a module no bridge here runs
    };
    // Copies, because two of them get deleted and the third is told apart by its path; the
    // originals stay for other tests. A bundle is a directory, hence the recursive copy.
    fs::copy(testBundle("gain"), folder / "gain.vst3", fs::copy_options::recursive);
    fs::copy(std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingTest.so", folder / "gone.so");
    fs::copy(std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingTest.so", folder / "foreign.so");
    // Two modules vanish between saving and loading, one stays but refuses its state, and one
    // stays but is turned away by the architecture check.
    const Case cases[] = {
        {"vst3x", (folder / "gain.vst3").string(), true, "no plugins found"},
        {"vst2x", (folder / "gone.so").string(), true, "could not load"},
        {"vst3x", testBundle("strictRefusesState") + "@436F7276537472696374000000000001", false, "refused its stored state"},
        {"vst2x", (folder / "foreign.so").string(), false, "bridge: unsupportet architecture.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        // input -> gain -> output, with the other node beside it.
        auto plug = makeStatePlug();
        auto controller = plug->getModelController();
        auto gain = controller->createProcessor("kel.processing.vst3x.Plugin('" + testBundle("gain") + "')", false);
        controller->connectNodes(controller->getEntry(0), gain->getInput(0));
        controller->connectNodes(gain->getOutput(0), controller->getExit(0));
        auto other = controller->createProcessor("kel.processing." + c.kind + ".Plugin('" + c.location + "')", false);
        // Some nodes, such as instruments, have no input. The other node's output is never
        // connected, so the output carries the gain alone.
        if (other->getNumInputs() > 0)
            controller->connectNodes(controller->getEntry(0), other->getInput(0));
        const auto chunk = chunkOf(*plug);
        // The module goes with its instance: a module still loaded would be found by its path.
        other.reset();
        gain.reset();
        controller.reset();
        plug.reset();
        // Works for the bundle's directory as well as for a single file.
        if (c.removeBeforeLoading)
            fs::remove_all(c.location);

        const std::string foreign = c.location;
        // Set only now, so the node could be made normally for the save. The call returns the
        // check it replaces, and the lambda holds its own copy of the path. Cases without a
        // foreign module leave the check alone.
        const auto previousCheck = c.otherArchitecture ? kel::processing::PluginFactory::setArchitectureCheck([foreign](const std::string& path) {
            if (path == foreign)
                throw kel::processing::PluginArchitectureMissmatch("arch missmatch", "test", "0");
        })
                                                       : kel::processing::PluginFactory::ArchitectureCheck();
        auto loaded = makeStatePlug();
        // The answer is kept and asserted on only after the old check is back: a failing ASSERT
        // leaves the test at once, and the replaced check would stay on for later tests.
        const auto loadedAnswer = load(*loaded, chunk);
        if (c.otherArchitecture)
            kel::processing::PluginFactory::setArchitectureCheck(previousCheck);
        ASSERT_GT(loadedAnswer, 0) << "one node took the circuit with it";
        std::shared_ptr<Plugin> failed;
        std::shared_ptr<Plugin> working;
        // A plug-in that failed carries its error as text, and a working one has none; that tells
        // the two apart whatever their order in the graph.
        for (const auto& object : loaded->getGraph()->getOwnedObjects())
            if (auto plugin = std::dynamic_pointer_cast<Plugin>(object))
                (plugin->getText().empty() ? working : failed) = plugin;
        ASSERT_TRUE(failed);
        ASSERT_TRUE(working);
        EXPECT_NE(failed->getText().find(c.error), std::string::npos) << failed->getText();
        EXPECT_FALSE(failed->getName().empty());
        EXPECT_FALSE(failed->isProcessingEnabled());
        EXPECT_TRUE(failed->keepsStoredState());
        // Nothing set the gain, so an input of 1.0 comes out at its default of 0.5.
        EXPECT_NEAR(render(*loaded, 2, 1.0f)[10], 0.5f, 1e-6f) << "the rest of the circuit does not sound";
        // The failed node must write back the state it was loaded with, although no plug-in ever
        // took it.
        EXPECT_EQ(chunkOf(*loaded), chunk) << "the next save lost what was stored";
    }
    fs::remove_all(folder);
}

TEST_F(Vst3PluginNode, probingABundleFillsItsInformation)
{
    // Probing needs only host information, no plug-in instance; this local hides the fixture's
    // `host`.
    auto host = std::make_shared<FakeHostInfo>();
    processing::PluginInfo info;
    info.location = testBundle("synth");
    Plugin::probePluginInfo(host, info);
    EXPECT_EQ(info.name, "Corvane Test Synth");
    EXPECT_EQ(info.vendor, "Corvane Tests");
    EXPECT_EQ(info.plugin_type, 2);
    EXPECT_EQ(info.is_synth, 1);
    // 1 stands for a bundle that loaded fully; the one without a controller below gets 2.
    EXPECT_EQ(info.access, 1);
    EXPECT_EQ(info.uidX.size(), 32u);

    // Emptied before each probe, so that no field of the bundle before can satisfy a check.
    info = {};
    info.location = testBundle("brokenNoController");
    Plugin::probePluginInfo(host, info);
    EXPECT_EQ(info.access, 2) << "a bundle without controller is not fully loaded";

    info = {};
    info.location = testBundle("twoClasses");
    // With two classes and no id in the location, the probe cannot choose and throws, as opening
    // does.
    EXPECT_THROW(Plugin::probePluginInfo(host, info), processing::ShellPluginException);
}

}  // namespace
