// The state chunk through the real module: a circuit built in this process is loaded into the
// module by our host, sounds the same there, and comes back as the same text; damaged chunks leave
// the module's circuit running.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/FuzzInput.h"
#include "processing/graph/Graph.h"
#include "state/StateRig.h"
#include "support/ScriptedDialogs.h"
#include "tools/demo/DemoCircuit.h"
#include "tools/host/AudioFiles.h"
#include "tools/host/HostedPlugin.h"
#include "tools/host/Renderer.h"

namespace {

using corvane::host::HostedPlugin;
using namespace corvane::test;

std::unique_ptr<HostedPlugin> startedModule()
{
    auto plugin = HostedPlugin::load(std::string(CORVANE_DIST_DIR) + "/corvane.so");
    plugin->open();
    plugin->setSampleRate(48000);
    plugin->setBlockSize(256);
    plugin->setActive(true);
    return plugin;
}

std::vector<float> renderModule(HostedPlugin& plugin, int blocks)
{
    std::vector<float> inLeft(256), inRight(256), outLeft(256), outRight(256);
    for (int b = 0; b < blocks; ++b) {
        inLeft.assign(256, 0.5f);
        inRight.assign(256, 0.5f);
        float* inputs[2] = {inLeft.data(), inRight.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        plugin.process(inputs, outputs, 256);
    }
    return outLeft;
}

bool eventually(const std::function<bool()>& done, int seconds = 3)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<std::uint8_t> bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

/// The chunk of the test circuit, written by this process before any module was loaded: Boost's
/// type registry is shared by this process and the module, and a module that unloads takes entries
/// of the types both registered with it.
const std::string& circuitChunk()
{
    static const std::string chunk = [] {
        ScriptedDialogs::Scope dialogs;
        FakeHost host;
        auto local = makeStatePlug();
        buildCircuit(*local);
        return chunkOf(*local);
    }();
    return chunk;
}

/// The chunk of one of every built-in processor and a parameter connection with all six operators
/// (the fuzzer's circuit), written like circuitChunk before any module is loaded.
const std::string& everyBuiltinChunk()
{
    static const std::string chunk = [] {
        ScriptedDialogs::Scope dialogs;
        FakeHost host;
        auto local = makeStatePlug();
        corvane::fuzz::buildFuzzCircuit(*local->getModelController());
        return chunkOf(*local);
    }();
    return chunk;
}

/// The demo's chunk, written like circuitChunk before any module is loaded.
const std::string& demoChunk()
{
    static const std::string chunk = [] {
        ScriptedDialogs::Scope dialogs;
        FakeHost host;
        auto local = makeStatePlug();
        corvane::demo::buildDemoCircuit(*local);
        return chunkOf(*local);
    }();
    return chunk;
}

/// `input` through an instance of our own, in the blocks of makeStatePlug; its length is a whole
/// number of blocks.
std::vector<std::vector<float>> renderLocal(kel::processing::CorvanePlug& plug, corvane::host::AudioBuffer input)
{
    std::vector<std::vector<float>> output(2, std::vector<float>(input.frames()));
    for (std::size_t start = 0; start < input.frames(); start += 256) {
        float* inputs[2] = {input.channels[0].data() + start, input.channels[1].data() + start};
        float* outputs[2] = {output[0].data() + start, output[1].data() + start};
        plug.processReplacing(inputs, outputs, 256);
    }
    return output;
}

/// The module's message boxes go to its log while no display is reachable.
class NoDisplay {
public:
    NoDisplay()
    {
        if (const char* display = std::getenv("DISPLAY"))
            m_saved = display;
        ::unsetenv("DISPLAY");
    }
    ~NoDisplay()
    {
        if (m_saved)
            ::setenv("DISPLAY", m_saved->c_str(), 1);
    }

private:
    std::optional<std::string> m_saved;
};

TEST(StateChunkModule, aCircuitLoadedIntoTheModuleSoundsAndSavesTheSame)
{
    circuitChunk();
    ScriptedDialogs::Scope dialogs;
    FakeHost host;
    auto local = makeStatePlug();
    buildCircuit(*local);
    const std::string chunk = chunkOf(*local);
    // The text a loaded instance writes: what the module must write too.
    auto reloaded = makeStatePlug();
    ASSERT_GT(load(*reloaded, chunk), 0);
    const std::string expected = chunkOf(*reloaded);

    auto module = startedModule();
    ASSERT_EQ(module->setChunk(bytes(chunk)), static_cast<std::intptr_t>(chunk.size()));
    EXPECT_EQ(module->getChunk(), bytes(expected));
    EXPECT_EQ(renderModule(*module, 8), render(*local, 8));
    // The delay reaches the host through the graph's delay notice, on the timer worker.
    EXPECT_TRUE(eventually([&] { return module->initialDelay() == local->getGraph()->getProcessDelay(); }));
}

TEST(StateChunkModule, theDemoCircuitWeighsASineInTheModuleAsInAnInstanceOfOurOwn)
{
    using corvane::demo::kDemoPan;
    using corvane::demo::kDemoVolume;
    const std::string chunk = demoChunk();
    ScriptedDialogs::Scope dialogs;
    FakeHost host;
    auto local = makeStatePlug();
    ASSERT_GT(load(*local, chunk), 0);
    auto module = startedModule();
    ASSERT_EQ(module->setChunk(bytes(chunk)), static_cast<std::intptr_t>(chunk.size()));

    const auto sine = corvane::host::generateSignal("sine:440", 2, 48 * 256, 48000);
    const auto fromModule = corvane::host::render(*module, sine, 256);
    ASSERT_EQ(fromModule.channels.size(), 2u);
    EXPECT_EQ(fromModule.channels, renderLocal(*local, sine));
    // A loaded Volume fades in from silence over 5 ms (240 frames); after that the gains hold.
    EXPECT_EQ(fromModule.channels[0][0], 0.0f);
    for (std::size_t f = 480; f < sine.frames(); ++f) {
        ASSERT_NEAR(fromModule.channels[0][f], sine.channels[0][f] * kDemoVolume * (1.0f - kDemoPan), 1e-6f) << f;
        ASSERT_NEAR(fromModule.channels[1][f], sine.channels[1][f] * kDemoVolume * kDemoPan, 1e-6f) << f;
    }
}

TEST(StateChunkModule, anEffectsCircuitInTheSixteenOutputInstrumentWritesZerosToTheOutputsItLacks)
{
    const std::string chunk = demoChunk();  // written before any module is loaded
    auto module = HostedPlugin::load(std::string(CORVANE_DIST_DIR) + "/corvaneInstrument_8Out.so");
    module->open();
    module->setSampleRate(48000);
    module->setBlockSize(256);
    module->setActive(true);
    ASSERT_EQ(module->numOutputs(), 16);
    ASSERT_EQ(module->setChunk(bytes(chunk)), static_cast<std::intptr_t>(chunk.size()));

    const auto sine = corvane::host::generateSignal("sine:440", 2, 256, 48000);
    std::vector<std::vector<float>> out(16);
    std::vector<float*> outputs(16);
    for (int block = 0; block < 4; ++block) {
        auto in = sine.channels;  // the module may write its inputs
        float* inputs[2] = {in[0].data(), in[1].data()};
        for (std::size_t c = 0; c < out.size(); ++c) {
            out[c].assign(256, 7.0f);  // what the host's buffers held before
            outputs[c] = out[c].data();
        }
        module->process(inputs, outputs.data(), 256);
    }
    // The circuit's one pair sounds (its Volume has faded in by now); the rest is silent.
    EXPECT_GT(*std::max_element(out[0].begin(), out[0].end()), 0.01f);
    EXPECT_GT(*std::max_element(out[1].begin(), out[1].end()), 0.01f);
    for (std::size_t c = 2; c < out.size(); ++c)
        EXPECT_EQ(out[c], std::vector<float>(256, 0.0f)) << "output " << c;
}

TEST(StateChunkModule, aFreshModulesChunkLoadsIntoAnotherWithoutAnyBox)
{
    circuitChunk();
    NoDisplay noDisplay;
    auto first = startedModule();
    const auto chunk = first->getChunk();
    ASSERT_FALSE(chunk.empty());
    auto second = startedModule();
    EXPECT_EQ(second->setChunk(chunk), static_cast<std::intptr_t>(chunk.size()));
    EXPECT_EQ(second->getChunk(), chunk);
}

TEST(StateChunkModule, anotherBuildKeepsSavingAndLoadingAfterOneIsUnloaded)
{
    const std::string good = circuitChunk();
    NoDisplay noDisplay;
    auto instrument = HostedPlugin::load(std::string(CORVANE_DIST_DIR) + "/corvaneInstrument.so");
    instrument->open();
    {
        auto effect = startedModule();
        ASSERT_GT(effect->setChunk(bytes(good)), 0);
    }  // closed and released by the host
    ASSERT_GT(instrument->setChunk(bytes(good)), 0);
    const auto saved = instrument->getChunk();
    ASSERT_FALSE(saved.empty());
    auto again = startedModule();
    EXPECT_EQ(again->setChunk(saved), static_cast<std::intptr_t>(saved.size()));
    EXPECT_EQ(again->getChunk(), saved);
}

TEST(StateChunkModule, damagedChunksLeaveTheModulesCircuitRunning)
{
    const std::string good = circuitChunk();
    ASSERT_FALSE(good.empty());
    NoDisplay noDisplay;
    auto module = startedModule();
    ASSERT_GT(module->setChunk(bytes(good)), 0);
    const auto sound = renderModule(*module, 8);
    for (const std::string& damaged : {good.substr(0, good.size() / 3), std::string(3000, '\x7f'),
                                       std::string("22 serialization::archive 18 0 1 977 1 3\n")}) {
        EXPECT_EQ(module->setChunk(bytes(damaged)), 0);
        EXPECT_EQ(renderModule(*module, 1), sound);
    }
    EXPECT_TRUE(eventually([&] { return module->initialDelay() > 0; }));
}

}  // namespace

namespace {

// One of every built-in processor, step processors included: the chunk corvane.so saves loads into
// another instance of it, which then sounds as the first one does.
TEST(StateChunkModule, everyBuiltinCircuitSavedByTheModuleLoadsIntoAnotherAndSoundsTheSame)
{
    const std::string chunk = everyBuiltinChunk();
    NoDisplay noDisplay;
    auto first = startedModule();
    ASSERT_EQ(first->setChunk(bytes(chunk)), static_cast<std::intptr_t>(chunk.size()));
    // The delay reaches the host from the timer worker; a sanitizer build under load is slow.
    ASSERT_TRUE(eventually([&] { return first->initialDelay() == 100; }, 10)) << first->initialDelay();
    renderModule(*first, 20);

    const auto saved = first->getChunk();
    ASSERT_FALSE(saved.empty());
    auto second = startedModule();
    ASSERT_EQ(second->setChunk(saved), static_cast<std::intptr_t>(saved.size()));
    EXPECT_EQ(second->getChunk(), saved);
    ASSERT_TRUE(eventually([&] { return second->initialDelay() == 100; }, 10)) << second->initialDelay();
    // The loaded volume ramps up over 5 ms and the tester's delay line starts empty: two blocks.
    renderModule(*first, 2);
    renderModule(*second, 2);
    bool anySound = false;
    for (int b = 0; b < 40; ++b) {
        const auto expected = renderModule(*first, 1);
        ASSERT_EQ(renderModule(*second, 1), expected) << "block " << b;
        anySound = anySound || std::any_of(expected.begin(), expected.end(), [](float v) { return v != 0.f; });
    }
    EXPECT_TRUE(anySound);
}

// The inputs that crashed the plug-in (fuzz/crashes/) loaded into the module: each is refused, the
// host lives, and the circuit loaded before still plays as it did.
TEST(StateChunkModule, theCrashInputsAreRefusedAndTheCircuitKeepsPlaying)
{
    const std::string chunk = everyBuiltinChunk();
    NoDisplay noDisplay;
    auto module = startedModule();
    ASSERT_EQ(module->setChunk(bytes(chunk)), static_cast<std::intptr_t>(chunk.size()));
    const auto before = module->getChunk();
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CORVANE_SOURCE_DIR "/fuzz/crashes")) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string input{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        const auto* data = reinterpret_cast<const std::uint8_t*>(input.data());
        const std::string damaged = corvane::fuzz::overwritesChunk(data, input.size())
                                        ? corvane::fuzz::overwrite(chunk, data, input.size())
                                        : input;
        EXPECT_EQ(module->setChunk(bytes(damaged)), 0) << entry.path();
        EXPECT_EQ(module->getChunk(), before) << entry.path();
        ++replayed;
    }
    EXPECT_GE(replayed, 1);
    // Still the same circuit: a second instance given the chunk it had sounds the same from here.
    auto fresh = startedModule();
    ASSERT_EQ(fresh->setChunk(before), static_cast<std::intptr_t>(before.size()));
    ASSERT_TRUE(eventually([&] { return module->initialDelay() == 100 && fresh->initialDelay() == 100; }, 10))
        << module->initialDelay() << " " << fresh->initialDelay();
    for (int b = 0; b < 20; ++b)
        ASSERT_EQ(renderModule(*module, 1), renderModule(*fresh, 1)) << "block " << b;
    const auto last = renderModule(*module, 1);
    EXPECT_TRUE(std::any_of(last.begin(), last.end(), [](float v) { return v != 0.f; }));
}

}  // namespace

namespace {

std::string fixtureChunk(const std::string& name)
{
    std::ifstream file(CORVANE_SOURCE_DIR "/tests/state/data/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/// The processors of a graph as "name in N out M", in owned order.
std::vector<std::string> processorsOf(const processing::Graph& graph)
{
    std::vector<std::string> processors;
    for (const auto& field : describe(graph))
        if (field.find(" in ") != std::string::npos && field.find('=') == std::string::npos)
            processors.push_back(field);
    return processors;
}

// Chunks saved by earlier builds, which numbered the step translators 32 and 33 and wrote the map
// straight after the graph. An input step of two inputs, the first fed by the host's input:
// it steps through its inputs as a step made by this build does, sound and silence in turn.
TEST(StateChunkModule, anInputStepSavedByAnEarlierBuildStepsAsOneMadeNow)
{
    const std::string chunk = fixtureChunk("inputstep.chunk");
    ASSERT_FALSE(chunk.empty());
    ScriptedDialogs::Scope dialogs;
    FakeHost host;
    auto reference = makeStatePlug();
    {
        auto controller = reference->getModelController();
        auto step = controller->createProcessor("kel.processing.internal.InputStep(2, 1)", false);
        controller->connectNodes(controller->getEntry(0), step->getInput(0));
        controller->connectNodes(step->getOutput(0), controller->getExit(0));
    }
    auto module = startedModule();
    ASSERT_EQ(module->setChunk(bytes(chunk)), static_cast<std::intptr_t>(chunk.size()));
    EXPECT_TRUE(dialogs->requests().empty());

    // Five steps of 356.5 ms at 48 kHz, in whole blocks.
    const auto sine = corvane::host::generateSignal("sine:440", 2, 336 * 256, 48000);
    const auto expected = renderLocal(*reference, sine);
    const auto fromModule = corvane::host::render(*module, sine, 256);
    ASSERT_EQ(fromModule.channels.size(), 2u);
    EXPECT_EQ(fromModule.channels, expected);
    const auto peakOf = [&](std::size_t from, std::size_t to) {
        float peak = 0.f;
        for (std::size_t f = from; f < to; ++f)
            peak = std::max(peak, std::fabs(fromModule.channels[0][f]));
        return peak;
    };
    // The steps of the wired input sound at the input's level, those of the other are silent.
    const std::size_t step = 17112;
    std::vector<float> peaks;
    for (std::size_t s = 0; s < 5; ++s)
        peaks.push_back(peakOf(s * step + 960, (s + 1) * step - 960));
    EXPECT_EQ(std::count_if(peaks.begin(), peaks.end(), [](float p) { return p > 0.49f && p <= 0.5f; }), 2)
        << ::testing::PrintToString(peaks);
    EXPECT_EQ(std::count(peaks.begin(), peaks.end(), 0.f), 3) << ::testing::PrintToString(peaks);
}

// One of every built-in kind (two chains from the input, the second through switches and steps to
// the frequency detector before the output, whose audio is silence), and a connection from host
// parameter 1 to host parameter 2 through every operator.
TEST(StateChunkModule, aCircuitOfEveryKindSavedByAnEarlierBuildLoadsWithItsParameterConnection)
{
    const std::string chunk = fixtureChunk("rich.chunk");
    ASSERT_FALSE(chunk.empty());
    ScriptedDialogs::Scope dialogs;
    FakeHost host;
    auto local = makeStatePlug();
    ASSERT_EQ(load(*local, chunk), static_cast<std::int32_t>(chunk.size()));
    const std::vector<std::string> kinds{
        "Volume in 1 out 1",           "Pan in 1 out 1",          "PeakTracker in 1 out 1",
        "ADSRTrigger in 1 out 1",      "midi_receiver in 0 out 0", "InputSwitch in 3 out 1",
        "StepInputAdapter in 3 out 1", "OutputSwitch in 1 out 3", "StepOutputAdapter in 1 out 3",
        "DC_Tester in 1 out 1",        "FrqDetector in 1 out 1",
    };
    EXPECT_EQ(processorsOf(*local->getGraph()), kinds);
    EXPECT_EQ(describe(*local->getGraph()).back(), "edges 40");
    const std::string resaved = chunkOf(*local);
    // The same connection made by this build, to compare the operator chain with.
    auto reference = makeStatePlug();
    auto controller = reference->getModelController();
    // The model connection is the connection's owner here.
    const auto connection = controller->connectParameters(controller->getHostParameter(0), controller->getHostParameter(1));
    std::vector<std::string> operators;
    controller->getOperatorNames(operators);
    for (const auto& name : operators)
        controller->addOperator(connection, name);

    auto module = startedModule();
    ASSERT_EQ(module->setChunk(bytes(chunk)), static_cast<std::intptr_t>(chunk.size()));
    EXPECT_TRUE(dialogs->requests().empty());
    // The module holds that circuit and writes it in this build's form.
    EXPECT_EQ(module->getChunk(), bytes(resaved));
    renderModule(*module, 4);
    for (const float value : {0.1f, 0.35f, 0.8f}) {
        module->setParameter(0, value);
        kel::processing::CorvanePlug& plug = *reference;
        plug.setParameter(0, value);
        float expected = -1.f;
        plug.getParameter(1, expected);
        EXPECT_FLOAT_EQ(module->getParameter(1), expected) << value;
    }
}

}  // namespace
