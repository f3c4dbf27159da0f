// A circuit of every built-in processor and a parameter connection with all six operators, saved
// by the plug-in object and loaded into a new one through setChunk.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "processing/graph/Graph.h"
#include "processing/graph/GraphLock.h"
#include "state/StateRig.h"
#include "support/ScriptedDialogs.h"

namespace {

using namespace corvane::test;

constexpr int kBlock = 256;

// Blocks of a two-tone signal, by absolute sample position; both output channels of each block.
struct Renderer {
    kel::processing::CorvanePlug& plug;
    long long position = 0;

    std::vector<float> run()
    {
        std::vector<float> inLeft(kBlock), inRight(kBlock), outLeft(kBlock), outRight(kBlock);
        for (int i = 0; i < kBlock; ++i) {
            const double t = static_cast<double>(position + i) / 48000.0;
            inLeft[i] = static_cast<float>(0.4 * std::sin(2 * 3.14159265 * 441.0 * t));
            inRight[i] = static_cast<float>(0.3 * std::sin(2 * 3.14159265 * 97.0 * t));
        }
        position += kBlock;
        float* inputs[2] = {inLeft.data(), inRight.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        plug.processReplacing(inputs, outputs, kBlock);
        outLeft.insert(outLeft.end(), outRight.begin(), outRight.end());
        return outLeft;
    }
};

// The DC tester's delay reaches the graph's order through its idle handler, on another thread (slow
// in a sanitizer build on a loaded machine).
void waitForDelay(kel::processing::CorvanePlug& plug, int delay)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (plug.getGraph()->getProcessDelay() != delay && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(plug.getGraph()->getProcessDelay(), delay) << "the graph's delay did not settle within 10 s";
}

TEST(BuiltinChunk, everyBuiltinProcessorSavedAndLoadedRendersTheSameBlocks)
{
    ScriptedDialogs::Scope boxes;
    auto original = makeStatePlug();
    corvane::fuzz::buildFuzzCircuit(*original->getModelController());
    ASSERT_NO_FATAL_FAILURE(waitForDelay(*original, 100));
    {
        // The order and its cycle mark are the graph lock's (the idle handler reorders meanwhile).
        std::lock_guard<processing::GraphLock> lock(original->getGraph()->getGraphLock());
        ASSERT_FALSE(original->getGraph()->hasCycle());
    }
    ASSERT_EQ(original->getGraph()->getParameterConnections().size(), 1u);
    Renderer first{*original};
    for (int b = 0; b < 20; ++b)
        first.run();

    const std::string chunk = chunkOf(*original);
    auto loaded = makeStatePlug();
    ASSERT_EQ(load(*loaded, chunk), static_cast<std::int32_t>(chunk.size()));
    EXPECT_TRUE(boxes->requests().empty()) << boxes->requests().front().text;
    EXPECT_EQ(describe(*loaded->getGraph()), describe(*original->getGraph()));
    ASSERT_NO_FATAL_FAILURE(waitForDelay(*loaded, 100));
    EXPECT_EQ(chunkOf(*loaded), chunk);
    // The parameter connection came back with its six operators.
    ASSERT_EQ(loaded->getGraph()->getParameterConnections().size(), 1u);
    loaded->getGraph()->getParameterConnections().forEach([](const auto& connection) {
        EXPECT_EQ(connection->getOperators().size(), 6u);
    });

    // The loaded volume ramps up from silence over 5 ms and the tester's line starts empty (100
    // samples): after these two blocks both circuits must agree sample for sample.
    Renderer second{*loaded, first.position};
    for (int b = 0; b < 2; ++b) {
        first.run();
        second.run();
    }
    bool anySound = false;
    for (int b = 0; b < 150; ++b) {
        const auto expected = first.run();
        const auto actual = second.run();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(actual[i], expected[i]) << "block " << b << " sample " << i;
            anySound = anySound || expected[i] != 0.f;
        }
    }
    EXPECT_TRUE(anySound);
}

// A switch or step grows to 256 channels, as many as its creator accepts, and no further: a circuit
// that holds it still loads.
TEST(BuiltinChunk, variableProcessorsStopAt256ChannelsAndStillLoad)
{
    ScriptedDialogs::Scope boxes;
    struct Case {
        const char* address;
        bool inputs;
    };
    for (const Case& c : {Case{"InputSwitch(255, 0)", true}, Case{"OutputSwitch(0, 255)", false},
                          Case{"InputStep(255, 0)", true}, Case{"OutputStep(0, 255)", false}}) {
        auto plug = makeStatePlug();
        const auto controller = plug->getModelController();
        const auto processor = controller->createProcessor(std::string("kel.processing.internal.") + c.address, false);
        ASSERT_TRUE(processor) << c.address;
        const auto add = [&] { return c.inputs ? controller->addInput(processor) : controller->addOutput(processor); };
        const auto count = [&] { return c.inputs ? processor->getNumInputs() : processor->getNumOutputs(); };
        EXPECT_TRUE(add()) << c.address;
        EXPECT_EQ(count(), 256) << c.address;
        EXPECT_FALSE(add()) << c.address;
        EXPECT_EQ(count(), 256) << c.address;

        const std::string chunk = chunkOf(*plug);
        auto loaded = makeStatePlug();
        EXPECT_EQ(load(*loaded, chunk), static_cast<std::int32_t>(chunk.size())) << c.address;
        EXPECT_EQ(describe(*loaded->getGraph()), describe(*plug->getGraph())) << c.address;
    }
    EXPECT_TRUE(boxes->requests().empty());
}

}  // namespace
