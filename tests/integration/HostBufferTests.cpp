// The host's buffers after blocks through the real modules: every build leaves the host's inputs as
// the host wrote them, whatever its circuit reads (a host reuses its input buffers for a send, a
// meter or the next plug-in on the track), and a host that passes its inputs as its outputs hears
// what one with buffers of its own hears.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "state/StateRig.h"
#include "support/ScriptedDialogs.h"
#include "tools/demo/DemoCircuit.h"
#include "tools/host/HostedPlugin.h"

namespace {

using corvane::host::HostedPlugin;
using namespace corvane::test;

constexpr int kBlock = 64;
constexpr int kBlocks = 8;  // past a loaded Volume's 5 ms fade-in at 48 kHz

const char* const kBuilds[] = {"corvane", "corvaneInstrument", "corvaneInstrument_2Out", "corvaneInstrument_4Out",
                               "corvaneInstrument_8Out"};

std::shared_ptr<kel::processing::IProcessor> processor(kel::processing::ModelController& controller, const char* kind,
                                                       bool toOutput)
{
    return controller.createProcessor(std::string("kel.processing.internal.") + kind, toOutput);
}

/// The circuits, each one way the graph may take its input: not at all (nothing reaches the
/// output, or the input is not wired), passed straight on, read in place by a processor working
/// out of place, or copied for one that writes its input block.
struct Circuit {
    const char* name;
    std::function<void(kel::processing::ModelController&)> build;  // null: a fresh instance's circuit
};

const std::vector<Circuit>& circuits()
{
    static const std::vector<Circuit> list = {
        {"a fresh instance", nullptr},
        {"input -> Volume -> Pan -> output",
         [](kel::processing::ModelController& c) {
             auto volume = processor(c, "Volume", false);
             auto pan = processor(c, "Pan", true);
             c.connectNodes(c.getEntry(0), volume->getInput(0));
             c.connectNodes(volume->getOutput(0), pan->getInput(0));
         }},
        {"input -> output", [](kel::processing::ModelController& c) { c.connectNodes(c.getEntry(0), c.getExit(0)); }},
        {"input -> Pan and Volume -> output",
         [](kel::processing::ModelController& c) {
             c.connectNodes(c.getEntry(0), processor(c, "Pan", true)->getInput(0));
             c.connectNodes(c.getEntry(0), processor(c, "Volume", true)->getInput(0));
         }},
        {"input -> Pan -> output", [](kel::processing::ModelController& c) {
             c.connectNodes(c.getEntry(0), processor(c, "Pan", true)->getInput(0));
         }},
        {"Volume -> output, the input not wired",
         [](kel::processing::ModelController& c) { processor(c, "Volume", true); }},
        {"input -> Volume, the output not wired", [](kel::processing::ModelController& c) {
             c.connectNodes(c.getEntry(0), processor(c, "Volume", false)->getInput(0));
         }},
    };
    return list;
}

/// The chunk of each circuit (empty for a fresh instance), written by this process before any
/// module is loaded: Boost's type registry is shared by this process and the module, and a module
/// that unloads takes entries of the types both registered with it.
const std::vector<std::string>& chunks()
{
    static const std::vector<std::string> list = [] {
        ScriptedDialogs::Scope dialogs;
        FakeHost host;
        std::vector<std::string> made;
        for (const Circuit& circuit : circuits()) {
            if (!circuit.build) {
                made.emplace_back();
                continue;
            }
            auto local = makeStatePlug();
            circuit.build(*local->getModelController());
            made.push_back(chunkOf(*local));
        }
        return made;
    }();
    return list;
}

std::unique_ptr<HostedPlugin> started(const std::string& build, const std::string& chunk)
{
    auto plugin = HostedPlugin::load(std::string(CORVANE_DIST_DIR) + "/" + build + ".so");
    plugin->open();
    plugin->setSampleRate(48000);
    plugin->setBlockSize(kBlock);
    if (!chunk.empty())
        EXPECT_EQ(plugin->setChunk({chunk.begin(), chunk.end()}), static_cast<std::intptr_t>(chunk.size()));
    plugin->setActive(true);
    return plugin;
}

/// Block `b` of what the host feeds: a different value in every sample of both channels.
std::vector<std::vector<float>> hostInput(int b)
{
    std::vector<std::vector<float>> in(2, std::vector<float>(kBlock));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i)
            in[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                0.5f - 0.25f * static_cast<float>(c) + 0.001f * static_cast<float>(b * kBlock + i);
    return in;
}

/// The host's buffers: two inputs and every output channel of the build, outputs filled with junk.
struct HostBuffers {
    explicit HostBuffers(int outputs) : out(static_cast<std::size_t>(outputs), std::vector<float>(kBlock, 7.0f))
    {
        for (auto& channel : out)
            outputPointers.push_back(channel.data());
    }
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    std::vector<float*> outputPointers;
    float* inputPointers[2] = {nullptr, nullptr};
};

TEST(HostBuffers, everyBuildLeavesTheHostsInputsAsTheyWereWhateverItsCircuitReads)
{
    chunks();
    for (const char* build : kBuilds) {
        for (std::size_t k = 0; k < circuits().size(); ++k) {
            SCOPED_TRACE(std::string(build) + ", " + circuits()[k].name);
            auto plugin = started(build, chunks()[k]);
            HostBuffers buffers(plugin->numOutputs());
            for (int b = 0; b < kBlocks; ++b) {
                buffers.in = hostInput(b);
                buffers.inputPointers[0] = buffers.in[0].data();
                buffers.inputPointers[1] = buffers.in[1].data();
                plugin->process(buffers.inputPointers, buffers.outputPointers.data(), kBlock);
                ASSERT_EQ(buffers.in, hostInput(b)) << "block " << b;
            }
        }
    }
}

TEST(HostBuffers, aHostProcessingInPlaceHearsWhatAHostWithItsOwnOutputsHears)
{
    chunks();
    for (const char* build : kBuilds) {
        for (std::size_t k = 0; k < circuits().size(); ++k) {
            SCOPED_TRACE(std::string(build) + ", " + circuits()[k].name);
            auto apart = started(build, chunks()[k]);
            auto inPlace = started(build, chunks()[k]);
            HostBuffers separate(apart->numOutputs());
            HostBuffers shared(inPlace->numOutputs());
            for (int b = 0; b < kBlocks; ++b) {
                separate.in = hostInput(b);
                separate.inputPointers[0] = separate.in[0].data();
                separate.inputPointers[1] = separate.in[1].data();
                apart->process(separate.inputPointers, separate.outputPointers.data(), kBlock);
                // The first output pair is the input pair itself.
                shared.out[0] = hostInput(b)[0];
                shared.out[1] = hostInput(b)[1];
                shared.inputPointers[0] = shared.out[0].data();
                shared.inputPointers[1] = shared.out[1].data();
                inPlace->process(shared.inputPointers, shared.outputPointers.data(), kBlock);
                ASSERT_EQ(shared.out, separate.out) << "block " << b;
            }
        }
    }
}

}  // namespace
