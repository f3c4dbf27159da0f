// What a host owes a VST 3 plug-in, against the patch bundle inside a plug-in instance (its own
// chunk, its own blocks), in process and through the real bridge program: the controller learns the
// processor's patch and never overrides it, rate and block-size changes activate once, restarts
// re-read values, titles and latency off the audio thread, and mapped MIDI controllers move
// parameters at their sample offsets.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <utility>

#include <boost/archive/text_iarchive.hpp>
#include <boost/serialization/string.hpp>

#include "processing/Plugin.h"
#include "processing/base/AudioThread.h"
#include "processing/base/HandOver.h"
#include "processing/interprocess/BridgeSessionManager.h"
#include "processing/pluginTypes/vst3/VST3PluginImpl.h"
#include "state/StateRig.h"
#include "support/Eventually.h"
#include "vardun/dsp/DefaultMidiEvents.h"
#include "vst3/Vst3Rig.h"

namespace {

using namespace corvane::test;
using kel::processing::Plugin;
using kel::processing::interprocess::BridgeSessionManager;

constexpr float kPatchLevel = 0.3f;  // the processor's own state; its controller starts at 1.0
constexpr double kSavedPatchLevel = 0.3;

template <class Condition>
bool waitUntil(Condition&& condition)
{
    return eventually(std::forward<Condition>(condition), std::chrono::seconds(5));
}

std::shared_ptr<Plugin> firstPlugin(kel::processing::CorvanePlug& plug)
{
    for (const auto& object : plug.getGraph()->getOwnedObjects())
        if (auto plugin = std::dynamic_pointer_cast<Plugin>(object))
            return plugin;
    return nullptr;
}

/// input -> patch -> output; the node.
std::shared_ptr<Plugin> buildPatch(kel::processing::CorvanePlug& plug)
{
    auto controller = plug.getModelController();
    auto processor = controller->createProcessor("kel.processing.vst3x.Plugin('" + testBundle("patch") + "')", false);
    controller->connectNodes(controller->getEntry(0), processor->getInput(0));
    controller->connectNodes(processor->getOutput(0), controller->getExit(0));
    return firstPlugin(plug);
}

/// The component's Level inside a saved plug-in state (the blob's component part: Level, Bend).
double savedLevel(const kel::processing::APluginImpl::State& state)
{
    std::istringstream text(std::string(static_cast<const char*>(state.data), static_cast<std::size_t>(state.size)));
    boost::archive::text_iarchive archive(text);
    unsigned int version = 0;
    std::string component;
    std::string controller;
    archive >> version >> component >> controller;
    double values[2] = {-1.0, -1.0};
    if (component.size() == sizeof(values))
        std::memcpy(values, component.data(), sizeof(values));
    return values[0];
}

/// The output of a block of constant input 1.0 (the bundle's output is Level times the input at the
/// centred bend). A bridged block the bridge did not serve in time is silent by design: up to 50
/// blocks are tried for one that sounds.
float level(kel::processing::CorvanePlug& plug)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const float sample = render(plug, 1, 1.0f)[10];
        if (sample != 0.0f)
            return sample;
    }
    return 0.0f;
}

class Vst3HostDuties : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (bridged()) {
            BridgeSessionManager::Instance().setProgramPath(CORVANE_BRIDGE_PROGRAM);
            ::setenv("CORVANE_BRIDGE_MODULES", testBundle("patch").c_str(), 1);
        }
    }
    void TearDown() override
    {
        if (!bridged())
            return;
        ::unsetenv("CORVANE_BRIDGE_MODULES");
        auto& manager = BridgeSessionManager::Instance();
        if (const int pid = manager.getBridgePid(); pid > 0) {
            ::kill(pid, SIGKILL);
            EXPECT_TRUE(waitUntil([&] { return manager.getBridgePid() == 0; })) << "bridge " << pid << " not reaped";
        }
        manager.setProgramPath({});
    }
    bool bridged() const { return GetParam(); }

    ScriptedDialogs::Scope dialogs;
    FakeHost host;
};

TEST_P(Vst3HostDuties, aControllerWithOtherDefaultsNeverOverridesTheProcessorsPatch)
{
    auto plug = makeStatePlug();
    auto node = buildPatch(*plug);
    ASSERT_TRUE(node);
    ASSERT_EQ(node->getImpl()->isBridged(), bridged());
    ASSERT_EQ(node->getNumParameters(), 3);
    // The controller was given the component's state: it shows the patch, not its own default.
    EXPECT_FLOAT_EQ(node->getParameter(0)->getValue(), kPatchLevel);
    EXPECT_NEAR(level(*plug), kPatchLevel, 1e-6f) << "after creation";
    render(*plug, 100, 1.0f);
    EXPECT_NEAR(level(*plug), kPatchLevel, 1e-6f) << "after 100 blocks";
    const auto chunk = chunkOf(*plug);
    EXPECT_DOUBLE_EQ(savedLevel(node->getImpl()->getState()), kSavedPatchLevel) << "the saved state lost the patch";

    auto other = makeStatePlug();
    ASSERT_GT(load(*other, chunk), 0);
    auto restored = firstPlugin(*other);
    ASSERT_TRUE(restored);
    EXPECT_FLOAT_EQ(restored->getParameter(0)->getValue(), kPatchLevel);
    EXPECT_NEAR(level(*other), kPatchLevel, 1e-6f) << "after a chunk load";
    render(*other, 100, 1.0f);
    EXPECT_DOUBLE_EQ(savedLevel(restored->getImpl()->getState()), kSavedPatchLevel);
    EXPECT_EQ(chunkOf(*other), chunk);

    // A real edit still reaches the processor, and the next save holds it.
    restored->getParameter(0)->setValue(0.5f);
    EXPECT_NEAR(level(*other), 0.5f, 1e-6f);
    EXPECT_DOUBLE_EQ(savedLevel(restored->getImpl()->getState()), 0.5);
}

INSTANTIATE_TEST_SUITE_P(InProcessAndBridged, Vst3HostDuties, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "bridged" : "inProcess"; });

class Vst3Restarts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(hooks.valid());
        node = buildPatch(*plug);
        ASSERT_TRUE(node);
        impl = std::dynamic_pointer_cast<kel::processing::VST3PluginImpl>(node->getImpl());
        ASSERT_TRUE(impl);
    }
    void renderBlock() { render(*plug, 1, 1.0f); }

    ScriptedDialogs::Scope dialogs;
    FakeHost host;
    BundleHooks hooks{"patch"};
    std::unique_ptr<StatePlug> plug = makeStatePlug();
    std::shared_ptr<Plugin> node;
    std::shared_ptr<kel::processing::VST3PluginImpl> impl;
};

TEST_F(Vst3Restarts, rateAndBlockSizeChangesDeactivateSetUpAndActivateOnce)
{
    const auto activations = hooks.query("activations");
    const auto deactivations = hooks.query("deactivations");
    ASSERT_EQ(activations - deactivations, 1) << "not active once after creation";
    const float rates[] = {44100.0f, 48000.0f, 96000.0f};
    const int blocks[] = {64, 128, 256, 512};
    for (int i = 0; i < 100; ++i) {
        if (i % 2 == 0)
            plug->setSampleRate(rates[i % 3]);
        else
            plug->setBlockSize(blocks[i % 4]);
        ASSERT_TRUE(impl->isActive());
    }
    plug->setBlockSize(256);
    EXPECT_EQ(hooks.query("double-activations"), 0);
    EXPECT_EQ(hooks.query("setup-while-active"), 0);
    EXPECT_GE(hooks.query("activations") - activations, 100);
    EXPECT_EQ(hooks.query("activations") - activations, hooks.query("deactivations") - deactivations);
    EXPECT_NEAR(level(*plug), kPatchLevel, 1e-6f);
}

TEST_F(Vst3Restarts, aProgramChangeReloadsTheNodesValuesAndTheProcessorPlaysTheProgram)
{
    auto levelParameter = node->getParameter(0);
    auto program = node->getParameter(2);
    ASSERT_EQ(program->getName(), "Program");
    const auto levelPoints = hooks.query("level-points");
    // A user's knob on the window thread: the controller restarts at once.
    std::thread([&] { program->setValue(0.5f); }).join();
    EXPECT_FLOAT_EQ(levelParameter->getValue(), 0.6f);
    EXPECT_EQ(levelParameter->getDisplayText(), "60 %");
    EXPECT_NEAR(level(*plug), 0.6f, 1e-6f);

    // The host's automation during the blocks: the controller hears of it off the audio thread and
    // the node follows its restart without a view open.
    renderBlock();
    {
        const ::processing::AudioThread::Scope audioThread;  // as the plug-in marks its host's automation
        program->setValue(1.0f);
    }
    ASSERT_TRUE(waitUntil([&] { return levelParameter->getValue() == 0.9f; })) << "the node keeps " << levelParameter->getValue();
    EXPECT_NEAR(level(*plug), 0.9f, 1e-6f);
    EXPECT_EQ(hooks.command("level"), 900);
    // The reloaded values reach the processor too (a processor that leaves programs to its controller
    // plays them so): one level point per program change, and this one, which loaded the program
    // itself, keeps playing the program's level.
    EXPECT_EQ(hooks.query("level-points"), levelPoints + 2);
    renderBlock();
    EXPECT_NEAR(level(*plug), 0.9f, 1e-6f);
    EXPECT_EQ(hooks.command("level"), 900);
}

TEST_F(Vst3Restarts, aTitleChangeRenamesTheNodesParameter)
{
    EXPECT_EQ(node->getParameter(0)->getName(), "Level");
    std::thread([&] { EXPECT_EQ(hooks.command("rename"), 0); }).join();
    EXPECT_EQ(node->getParameter(0)->getName(), "Loudness");
    EXPECT_EQ(node->getParameter(1)->getName(), "Bend");
}

TEST_F(Vst3Restarts, aLatencyChangeReachesTheGraphsCompensationAndNeverRunsOnTheAudioThread)
{
    std::atomic<int> delayEvents{0};
    std::atomic<int> onAudioThread{0};
    auto listening = impl->addPropertyListener([&](void*, const vardun::com::events::PropertyChanged& event) {
        if (event.getName() != "process delay")
            return;
        ++delayEvents;
        if (::processing::AudioThread::isCurrent())
            ++onAudioThread;
    });
    std::thread([&] { hooks.command("latency", 128); }).join();
    EXPECT_EQ(node->processDelay(), 128);
    ASSERT_TRUE(waitUntil([&] { return plug->getGraph()->getProcessDelay() == 128; })) << "the graph did not take it";

    // Asked from inside a block: served later, off the audio thread.
    hooks.command("latencyInBlock", 300);
    // A block that finds the graph busy (it may still be taking the last change) renders silence
    // without reaching the plug-in, so blocks go on until one has.
    ASSERT_TRUE(waitUntil([&] {
        renderBlock();
        return hooks.command("latencyInBlockPending") == 0;
    })) << "no block reached the plug-in";
    ASSERT_TRUE(waitUntil([&] { return plug->getGraph()->getProcessDelay() == 300; })) << plug->getGraph()->getProcessDelay();
    EXPECT_EQ(node->processDelay(), 300);
    EXPECT_EQ(delayEvents.load(), 2);
    EXPECT_EQ(onAudioThread.load(), 0);
}

TEST_F(Vst3Restarts, aMappedPitchBendMovesItsParameterFromItsSampleOffset)
{
    auto bend = node->getParameter(1);
    ASSERT_EQ(bend->getName(), "Bend");
    std::vector<float> inLeft(256, 1.0f), inRight(256, 1.0f), outLeft(256), outRight(256);
    float* inputs[2] = {inLeft.data(), inRight.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    auto events = vardun::dsp::DefaultMidiEvents::create();
    const std::uint8_t up[] = {0xE0, 0x7F, 0x7F};
    events->add(up, 3, 100);
    node->handleMidiEvents(events);
    node->getImpl()->process(inputs, outputs, 256);
    EXPECT_FLOAT_EQ(outLeft[99], kPatchLevel);
    EXPECT_FLOAT_EQ(outLeft[100], kPatchLevel * 1.5f) << "the bend did not start at its offset";
    EXPECT_FLOAT_EQ(outLeft[255], kPatchLevel * 1.5f);
    EXPECT_FLOAT_EQ(bend->getValue(), 1.0f) << "the node's parameter does not follow the wheel";
    ASSERT_TRUE(::processing::HandOver::waitIdle(std::chrono::seconds(5)));
    EXPECT_DOUBLE_EQ(impl->getController()->getParamNormalized(2), 1.0) << "the controller was not told";
    // Up and back within one block: the block ends centred.
    const std::uint8_t centre[] = {0xE0, 0x00, 0x40};
    events = vardun::dsp::DefaultMidiEvents::create();
    events->add(up, 3, 10);
    events->add(centre, 3, 20);
    node->handleMidiEvents(events);
    node->getImpl()->process(inputs, outputs, 256);
    EXPECT_NEAR(outLeft[15], kPatchLevel * 1.5f, 1e-6f);
    EXPECT_NEAR(outLeft[200], kPatchLevel * (0.5f + 8192.0f / 16383.0f), 1e-6f);
    EXPECT_NEAR(bend->getValue(), 8192.0f / 16383.0f, 1e-6f);
}

}  // namespace
