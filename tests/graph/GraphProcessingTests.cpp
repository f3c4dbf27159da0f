/*
 * Runs sample blocks through small graphs and compares the output with values worked out from each
 * graph's latency. A test edits its graph through a janitor and lets that scope close, which ends
 * the transaction and settles order and delays before a block runs. A Runner then pushes a
 * counting ramp in and gathers the output channels, and expectDelayedRamp checks them against one
 * delay and one gain. Neighbouring ramp values differ, so a shift of one sample shows as a wrong
 * number.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graph/GraphTestSupport.h"
#include "processing/node/ProcessAdapterNode.h"
#include "support/DelayAdapter.h"

namespace {

using namespace corvane::test;
using processing::Frames;

/// Runs blocks of a ramp (left: 1, 2, 3, ...; right: the negative) through a graph and collects
/// every output channel.
struct Runner {
    // Each output is a stereo pair: output n writes channels 2n and 2n + 1, so four outputs need
    // eight.
    Runner(processing::Graph& graph, int outputs, int block) : graph(graph), block(block), channels(2 * outputs)
    {
        input.resize(block);
    }

    void run(int blocks)
    {
        // The fill of 99 tells a sample the graph never wrote from one it set to zero. It is done
        // once per run call, not once per block.
        std::vector<std::vector<float>> out(channels.size(), std::vector<float>(static_cast<std::size_t>(block), 99.0f));
        std::vector<float*> pointers;
        for (auto& c : out)
            pointers.push_back(c.data());
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < block; ++i) {
                // Counting up before use makes the first sample 1, so signal cannot be mistaken
                // for the silence of a delay. The count lives in the struct and carries on: with
                // blocks of 64 the second starts at 65.
                input.channel(0)[i] = static_cast<float>(++sample);
                input.channel(1)[i] = -static_cast<float>(sample);
            }
            graph.pushInput(&input, block, 0);
            graph.process(pointers.data(), block);
            for (std::size_t c = 0; c < channels.size(); ++c)
                channels[c].insert(channels[c].end(), out[c].begin(), out[c].end());
        }
    }

    processing::Graph& graph;
    int block;
    Frames input;
    int sample = 0;
    std::vector<std::vector<float>> channels;
};

/// The ramp delayed by `delay` samples, times `gain`.
void expectDelayedRamp(const std::vector<float>& channel, int delay, float gain)
{
    for (std::size_t i = 0; i < channel.size(); ++i) {
        // With delay 40 and gain 2, samples 0 to 39 are 0, sample 40 is 2 and sample 41 is 4.
        // Whole numbers this small are exact in a float, so equality can be asked for.
        const float expected = static_cast<int>(i) < delay ? 0.0f : gain * static_cast<float>(static_cast<int>(i) - delay + 1);
        ASSERT_EQ(channel[i], expected) << "sample " << i;
    }
}

TEST(GraphProcessing, anAdaptersLatencyReachesTheOutputAndTheProcessDelay)
{
    GraphFixture f;
    auto adapter = DelayAdapter::create(f.host, 1, 1, 40);
    {
        auto janitor = f.graph->getJanitor();
        janitor->addProcessAdapter(adapter);
        janitor->connect(f.graph->getStartNode(), adapter->getInputNode(0));
        janitor->connect(adapter->getOutputNode(0), f.graph->getEndNode());
    }
    EXPECT_EQ(f.graph->getProcessDelay(), 40);
    Runner r(*f.graph, 1, 64);
    r.run(4);
    expectDelayedRamp(r.channels[0], 40, 1.0f);
    expectDelayedRamp(r.channels[1], 40, -1.0f);
}

TEST(GraphProcessing, theEndNodeAlignsBranchesOfDifferentLatency)
{
    GraphFixture f;
    auto slow = DelayAdapter::create(f.host, 1, 1, 64);
    auto fast = DelayAdapter::create(f.host, 1, 1, 0);
    {
        auto janitor = f.graph->getJanitor();
        for (const auto& a : {slow, fast}) {
            janitor->addProcessAdapter(a);
            janitor->connect(f.graph->getStartNode(), a->getInputNode(0));
            janitor->connect(a->getOutputNode(0), f.graph->getEndNode());
        }
    }
    EXPECT_EQ(f.graph->getProcessDelay(), 64);
    Runner r(*f.graph, 1, 64);
    r.run(4);
    // Both branches carry the same ramp, so the sum has gain 2 only if the fast one is held back
    // by 64 samples; otherwise sample 0 would be 1 instead of 0.
    expectDelayedRamp(r.channels[0], 64, 2.0f);
}

TEST(GraphProcessing, anAdapterWithSeveralInputsAlignsThemBeforeItsOwnLatency)
{
    GraphFixture f;
    auto early = DelayAdapter::create(f.host, 1, 1, 0);
    auto late = DelayAdapter::create(f.host, 1, 1, 32);
    auto mixer = DelayAdapter::create(f.host, 2, 1, 16);
    {
        auto janitor = f.graph->getJanitor();
        for (const auto& a : {early, late, mixer})
            janitor->addProcessAdapter(a);
        janitor->connect(f.graph->getStartNode(), early->getInputNode(0));
        janitor->connect(f.graph->getStartNode(), late->getInputNode(0));
        janitor->connect(early->getOutputNode(0), mixer->getInputNode(0));
        janitor->connect(late->getOutputNode(0), mixer->getInputNode(1));
        janitor->connect(mixer->getOutputNode(0), f.graph->getEndNode());
    }
    // The slower input counts, then the mixer's own latency is added: max(0, 32) + 16 = 48.
    EXPECT_EQ(mixer->getAdapterNode()->getDelay(), 48);
    EXPECT_EQ(f.graph->getProcessDelay(), 48);
    Runner r(*f.graph, 1, 64);
    r.run(4);
    expectDelayedRamp(r.channels[0], 48, 2.0f);
}

TEST(GraphProcessing, unconnectedOutputsAreSilentAndAnInactiveGraphWritesNothing)
{
    GraphFixture f(1, 4);
    Runner idle(*f.graph, 4, 64);
    idle.run(1);
    for (const auto& channel : idle.channels)
        EXPECT_EQ(channel, std::vector<float>(64, 99.0f));  // untouched: the caller writes silence

    auto adapter = DelayAdapter::create(f.host);
    {
        auto janitor = f.graph->getJanitor();
        janitor->addProcessAdapter(adapter);
        janitor->connect(f.graph->getStartNode(), adapter->getInputNode(0));
        janitor->connect(adapter->getOutputNode(0), f.graph->getEndNode());
    }
    Runner r(*f.graph, 4, 64);
    r.run(2);
    expectDelayedRamp(r.channels[0], 0, 1.0f);
    // Channels 2 to 7 belong to the three outputs nothing feeds. Zeros instead of 99 show that a
    // running graph clears them itself.
    for (int c = 2; c < 8; ++c)
        EXPECT_EQ(r.channels[static_cast<std::size_t>(c)], std::vector<float>(128, 0.0f)) << c;
}

TEST(GraphProcessing, aFailedBlockLeavesNoBlockOnAFrameStack)
{
    struct Failing : DelayAdapter {
        using DelayAdapter::DelayAdapter;
        void process(int) override { throw std::runtime_error("processor failed"); }
    };
    GraphFixture f;
    auto failing = processing::makeObject<Failing>(f.host, 1, 1, 0);
    auto other = DelayAdapter::create(f.host);
    {
        auto janitor = f.graph->getJanitor();
        for (const std::shared_ptr<DelayAdapter>& a : {std::shared_ptr<DelayAdapter>(failing), other}) {
            janitor->addProcessAdapter(a);
            janitor->connect(f.graph->getStartNode(), a->getInputNode(0));
            janitor->connect(a->getOutputNode(0), f.graph->getEndNode());
        }
    }
    Runner r(*f.graph, 1, 64);
    EXPECT_THROW(r.run(1), std::runtime_error);
    // The throw leaves blocks waiting for consumers that never took them. Without this check the
    // one after the clearing could pass on stacks that were empty all along.
    EXPECT_GT(f.graph->getStartNode()->getStackSize() + failing->getInputNode(0)->getStackSize(), 0);
    f.graph->clearFrameStacks();
    const auto& g = f.graph->getNodeGraph();
    for (auto [it, end] = boost::vertices(g); it != end; ++it)
        EXPECT_EQ(boost::get(processing::bgl::processor_node_t(), g, *it)->getStackSize(), 0);
}

}  // namespace
