// The compiled plan: how each destination is fed (silence, the block itself, a sum, the delay ring),
// that a processor is one step and its port nodes none, and that what comes out is what the order
// and the delays say, with every frame stack empty after each block.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "com/qebError/QEBError.h"
#include "graph/GraphTestSupport.h"
#include "processing/concreteAdapter/Pan.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/concreteAdapter/switches/InputStep.h"
#include "processing/concreteAdapter/switches/InputSwitch.h"
#include "processing/concreteAdapter/switches/OutputSwitch.h"
#include "processing/graph/GraphPlan.h"
#include "processing/node/ProcessAdapterNode.h"
#include "processing/parameter/Parameter.h"
#include "support/DelayAdapter.h"

namespace {

using namespace corvane::test;
using processing::Frames;
using processing::GraphPlan;
using Feed = GraphPlan::FeedKind;

/// Scales its input block in place and pushes that same block on, as the built-in processors do.
class GainAdapter : public processing::ProcessAdapter {
public:
    GainAdapter(const std::shared_ptr<kel::processing::IHostInfo>& host, float gain)
        : ProcessAdapter(host, 1, 1), m_gain(gain)
    {
    }
    static std::shared_ptr<GainAdapter> create(const std::shared_ptr<kel::processing::IHostInfo>& host, float gain)
    {
        return processing::makeObject<GainAdapter>(host, gain);
    }
    void process(int n) override
    {
        // popFrames gives a reference, so the scaling below changes the node's block itself. Where
        // a source has several consumers, the graph must therefore give this adapter a copy, or
        // its gain would be heard in the other branches.
        Frames& block = getInputNode(0)->popFrames();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < std::min(n, block.getLength()); ++i)
                block.channel(c)[i] *= m_gain;
        getOutputNode(0)->pushAndCopy(block, n);
    }

private:
    float m_gain;
};

constexpr int kBlock = kRampBlock;

/// gain × the ramp delayed by `delay` samples.
std::vector<float> delayedRamp(int samples, int delay, float gain)
{
    std::vector<float> expected;
    // Sample i of the undelayed ramp is i + 1. With delay 8 and gain 5, samples 0 to 7 are 0,
    // sample 8 is 5 and sample 9 is 10. The gains used are sums of powers of two and the ramp is
    // short, so the products are exact and the tests can compare with ==, which also takes -0 and
    // 0 as equal.
    for (int i = 0; i < samples; ++i)
        expected.push_back(i < delay ? 0.0f : gain * static_cast<float>(i - delay + 1));
    return expected;
}

// One row of the table below. The nodes are listed as raw pointers because the graph keeps the
// adapters alive once the locals of build are gone.
struct Circuit {
    std::string name;
    // Builds the circuit in the transaction and names the destinations whose feed is checked.
    std::function<void(GraphFixture&, processing::Graph::Janitor&,
                       std::vector<std::pair<processing::ProcessorNode*, Feed>>&)>
        build;
    int delay;   // the graph's process delay
    float gain;  // what the ramp is multiplied by at the output
};

/// `adapter` between the graph's input and its output, in a transaction of its own.
template <class Adapter>
std::shared_ptr<Adapter> between(GraphFixture& f, std::shared_ptr<Adapter> adapter)
{
    // The janitor lives until the function returns, and its end closes the transaction, so the
    // caller gets an adapter that is already part of the current plan.
    auto janitor = f.graph->getJanitor();
    janitor->addProcessAdapter(adapter);
    janitor->connect(f.graph->getStartNode(), adapter->getInputNode(0));
    janitor->connect(adapter->getOutputNode(0), f.graph->getEndNode());
    return adapter;
}

// Works inside a transaction that the caller has open, unlike between. It returns the base type,
// so adapters of different classes can stand together in one braced list.
std::shared_ptr<processing::ProcessAdapter> added(processing::Graph::Janitor& janitor,
                                                  std::shared_ptr<processing::ProcessAdapter> adapter)
{
    janitor.addProcessAdapter(adapter);
    return adapter;
}

// Each row is built in a fresh graph and checked in three ways: the feed kind of the listed
// destinations, the graph's process delay, and the samples that come out for a known ramp. A wrong
// feed that happens to sound right is caught by the first, a wrong shift or sum by the last.
TEST(GraphPlan, eachDestinationIsFedAsItsSourcesAllowAndTheOutputFollowsTheDelays)
{
    const std::vector<Circuit> circuits = {
        {"a chain hands each block straight to the next processor",
         [](GraphFixture& f, auto& j, auto& feeds) {
             // The ramp's first sample goes 1, 2, 6. Each of the two processors is the sole
             // consumer of its source, so the block can be handed on with Forward; the end node is
             // fed by Pass although it too has one source.
             auto a = added(j, GainAdapter::create(f.host, 2.0f));
             auto b = added(j, GainAdapter::create(f.host, 3.0f));
             j.connect(f.graph->getStartNode(), a->getInputNode(0));
             j.connect(a->getOutputNode(0), b->getInputNode(0));
             j.connect(b->getOutputNode(0), f.graph->getEndNode());
             feeds = {{a->getInputNode(0).get(), Feed::Forward},
                      {b->getInputNode(0).get(), Feed::Forward},
                      {f.graph->getEndNode().get(), Feed::Pass}};
         },
         0, 6.0f},
        {"in-place processors in parallel each get their own copy, summed at the output",
         [](GraphFixture& f, auto& j, auto& feeds) {
             // The output is 1 + 2 + 4 = 7 times the ramp. GainAdapter writes into the block it
             // pops, so if the three shared one block, an earlier gain would be multiplied into
             // the next branch.
             for (float gain : {1.0f, 2.0f, 4.0f}) {
                 auto a = added(j, GainAdapter::create(f.host, gain));
                 j.connect(f.graph->getStartNode(), a->getInputNode(0));
                 j.connect(a->getOutputNode(0), f.graph->getEndNode());
             }
             feeds = {{f.graph->getEndNode().get(), Feed::Sum}};
         },
         0, 7.0f},
        {"sources at one delay are summed straight into an input",
         [](GraphFixture& f, auto& j, auto& feeds) {
             auto a = added(j, GainAdapter::create(f.host, 2.0f));
             auto b = added(j, GainAdapter::create(f.host, 3.0f));
             // late moves both branches to delay 8, so a and b reach mix at the same time and can
             // be added without a ring. The ramp's first sample arrives at index 8 as 2 + 3 = 5.
             auto late = added(j, DelayAdapter::create(f.host, 1, 1, 8));
             auto mix = added(j, DelayAdapter::create(f.host));
             j.connect(f.graph->getStartNode(), late->getInputNode(0));
             j.connect(late->getOutputNode(0), a->getInputNode(0));
             j.connect(late->getOutputNode(0), b->getInputNode(0));
             j.connect(a->getOutputNode(0), mix->getInputNode(0));
             j.connect(b->getOutputNode(0), mix->getInputNode(0));
             j.connect(mix->getOutputNode(0), f.graph->getEndNode());
             feeds = {{a->getInputNode(0).get(), Feed::Pass},  // its source has a second consumer
                      {mix->getInputNode(0).get(), Feed::Sum},
                      {f.graph->getEndNode().get(), Feed::Pass}};
         },
         8, 5.0f},
        {"a sum with the graph input among its sources is added at its destination",
         [](GraphFixture& f, auto& j, auto& feeds) {
             // mix receives the input itself and twice the input, both at delay 0, which makes 1 +
             // 2 = 3 times the ramp.
             auto g = added(j, GainAdapter::create(f.host, 2.0f));
             auto mix = added(j, DelayAdapter::create(f.host));
             j.connect(f.graph->getStartNode(), mix->getInputNode(0));
             j.connect(f.graph->getStartNode(), g->getInputNode(0));
             j.connect(g->getOutputNode(0), mix->getInputNode(0));
             j.connect(mix->getOutputNode(0), f.graph->getEndNode());
             feeds = {{mix->getInputNode(0).get(), Feed::Sum}};
         },
         0, 3.0f},
        {"the input straight to the output",
         [](GraphFixture& f, auto& j, auto& feeds) {
             j.connect(f.graph->getStartNode(), f.graph->getEndNode());
             feeds = {{f.graph->getEndNode().get(), Feed::Pass}};
         },
         0, 1.0f},
        {"mixed delays into one input go through its delay ring",
         [](GraphFixture& f, auto& j, auto& feeds) {
             // slow arrives at mix 16 samples late, while fast and the direct edge arrive at 0, so
             // the ring has to hold those two back by 16. From sample 16 on they line up as 1 + 2
             // + 1 = 4 times the ramp.
             auto slow = added(j, DelayAdapter::create(f.host, 1, 1, 16));
             auto fast = added(j, GainAdapter::create(f.host, 2.0f));
             auto mix = added(j, DelayAdapter::create(f.host));
             for (const auto& a : {slow, fast}) {
                 j.connect(f.graph->getStartNode(), a->getInputNode(0));
                 j.connect(a->getOutputNode(0), mix->getInputNode(0));
             }
             j.connect(f.graph->getStartNode(), mix->getInputNode(0));
             j.connect(mix->getOutputNode(0), f.graph->getEndNode());
             feeds = {{mix->getInputNode(0).get(), Feed::Ring}};
         },
         16, 4.0f},
        {"a processor with several inputs shifts only the early one; an unconnected input is silent",
         [](GraphFixture& f, auto& j, auto& feeds) {
             // Input 0 is the latest at 32 samples and sets the pace, so its block is handed on
             // unshifted. Input 1 comes straight from the graph's input and waits 32 samples in
             // its ring. Input 2 adds nothing, which leaves 1 + 1 = 2 times the ramp.
             auto late = added(j, DelayAdapter::create(f.host, 1, 1, 32));
             auto mixer = added(j, DelayAdapter::create(f.host, 3, 1, 0));
             j.connect(f.graph->getStartNode(), late->getInputNode(0));
             j.connect(late->getOutputNode(0), mixer->getInputNode(0));
             j.connect(f.graph->getStartNode(), mixer->getInputNode(1));
             j.connect(mixer->getOutputNode(0), f.graph->getEndNode());
             feeds = {{mixer->getInputNode(0).get(), Feed::Forward},
                      {mixer->getInputNode(1).get(), Feed::Ring},
                      {mixer->getInputNode(2).get(), Feed::Silence}};
         },
         32, 2.0f},
        {"branches of different delays meet at the output through its ring",
         [](GraphFixture& f, auto& j, auto& feeds) {
             // A delay of 100 is no multiple of the block length, so the ring must join samples
             // across a block boundary. From sample 100 on, the slow branch and the fast one held
             // back add up to 1 + 3 = 4 times the ramp.
             auto slow = added(j, DelayAdapter::create(f.host, 1, 1, 100));
             auto fast = added(j, GainAdapter::create(f.host, 3.0f));
             for (const auto& a : {slow, fast}) {
                 j.connect(f.graph->getStartNode(), a->getInputNode(0));
                 j.connect(a->getOutputNode(0), f.graph->getEndNode());
             }
             feeds = {{f.graph->getEndNode().get(), Feed::Ring}};
         },
         100, 4.0f},
        {"a processor that feeds no output is not run and takes no block",
         [](GraphFixture& f, auto& j, auto& feeds) {
             // The graph's input has two edges, but only heard leads to an output. Had the other
             // edge been counted as a consumer, heard would not be the sole one and could not have
             // the block forwarded to it.
             auto heard = added(j, GainAdapter::create(f.host, 2.0f));
             auto unheard = added(j, GainAdapter::create(f.host, 5.0f));
             j.connect(f.graph->getStartNode(), heard->getInputNode(0));
             j.connect(f.graph->getStartNode(), unheard->getInputNode(0));
             j.connect(heard->getOutputNode(0), f.graph->getEndNode());
             // The unheard processor is no consumer: the input goes straight to the heard one.
             feeds = {{heard->getInputNode(0).get(), Feed::Forward}, {unheard->getInputNode(0).get(), Feed::Silence}};
         },
         0, 2.0f},
    };
    for (const auto& circuit : circuits) {
        SCOPED_TRACE(circuit.name);
        GraphFixture f;
        std::vector<std::pair<processing::ProcessorNode*, Feed>> feeds;
        {
            // The janitor has to go out of scope before the plan is read, since the graph is
            // ordered and compiled when the transaction ends.
            auto janitor = f.graph->getJanitor();
            circuit.build(f, *janitor, feeds);
        }
        const GraphPlan* plan = f.graph->getPlan();
        ASSERT_NE(plan, nullptr);
        for (const auto& [node, kind] : feeds)
            EXPECT_EQ(plan->getFeedKind(node), kind) << node->getName();
        EXPECT_EQ(f.graph->getProcessDelay(), circuit.delay);
        std::vector<float> right;
        // Four blocks are longer than the largest delay in the table, 100 samples, so every row
        // has audible samples after its silent lead-in.
        const auto left = runRamp(*f.graph, 4, &right);
        EXPECT_EQ(left, delayedRamp(4 * kBlock, circuit.delay, circuit.gain));
        // The right channel carries the negated ramp, so swapped channels or one channel copied
        // over the other would show.
        EXPECT_EQ(right, delayedRamp(4 * kBlock, circuit.delay, -circuit.gain));
    }
}

/// A switch or step leaves an input without a source out of its mix (nothing is pushed onto it),
/// and gives bit for bit what it gives with that input fed silence, through selection changes.
TEST(GraphPlan, aSwitchOrStepLeavesAnInputWithoutSourceOutAndMixesAsWithSilence)
{
    using Make = std::function<std::shared_ptr<processing::ProcessAdapter>(GraphFixture&)>;
    const std::vector<std::pair<std::string, Make>> kinds = {
        {"input switch", [](GraphFixture& f) { return processing::makeObject<processing::InputSwitch>(f.host, 3); }},
        {"input step", [](GraphFixture& f) { return processing::makeObject<processing::InputStep>(f.host, 3); }},
    };
    for (const auto& [name, make] : kinds) {
        SCOPED_TRACE(name);
        std::vector<std::vector<float>> results;
        // Input 2 without any source, then fed by a branch that silences the input (0 × the ramp:
        // -0 on the right channel).
        for (const bool fedSilence : {false, true}) {
            // The two passes differ only in how input 1 is fed: without a source at first, then by
            // a processor that multiplies by zero. Both take the same selections at the same block
            // positions, so their recordings can be compared sample by sample.
            GraphFixture f;
            auto mixer = make(f);
            {
                auto j = f.graph->getJanitor();
                j->addProcessAdapter(mixer);
                j->connect(f.graph->getStartNode(), mixer->getInputNode(0));
                j->connect(f.graph->getStartNode(), mixer->getInputNode(2));
                if (fedSilence) {
                    auto mute = added(*j, GainAdapter::create(f.host, 0.0f));
                    j->connect(f.graph->getStartNode(), mute->getInputNode(0));
                    j->connect(mute->getOutputNode(0), mixer->getInputNode(1));
                }
                j->connect(mixer->getOutputNode(0), f.graph->getEndNode());
            }
            const GraphPlan* plan = f.graph->getPlan();
            ASSERT_NE(plan, nullptr);
            // An input is silent by its wiring, not by its content: fed with zeros it still counts
            // as having a source.
            EXPECT_EQ(mixer->getInputNode(1)->isSilent(), !fedSilence);
            if (!fedSilence) {
                EXPECT_EQ(plan->getFeedKind(mixer->getInputNode(1).get()), Feed::Silence);
            }
            auto* state = dynamic_cast<com::IHasState*>(mixer.get());
            ASSERT_NE(state, nullptr);
            std::vector<float> right;
            auto left = runRamp(*f.graph, 3, &right);
            // The order selects the silent input, leaves it, moves between the two fed inputs and
            // returns to it, so fades into and out of silence are both covered. The state changes
            // between runs, never within a block.
            for (const int selected : {1, 2, 0, 1}) {
                state->setState(selected);
                const auto more = runRamp(*f.graph, 3, &right);
                left.insert(left.end(), more.begin(), more.end());
            }
            // The right channel is put behind the left so that one loop compares both.
            left.insert(left.end(), right.begin(), right.end());
            results.push_back(left);
        }
        ASSERT_EQ(results[0].size(), results[1].size());
        // The bits are compared because == takes -0 and 0 as equal. A right sample of -1 times a
        // gain of 0 is -0, and adding it or leaving it out must not change even the sign of a zero
        // in the mix.
        for (std::size_t i = 0; i < results[0].size(); ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(results[0][i]), std::bit_cast<std::uint32_t>(results[1][i])) << i;
    }
}

TEST(GraphPlan, switchesAtTheirMostChannelsCarryTheLastOneWhenItIsSelected)
{
    // 256 channels, only the last one wired: the blocks a switch takes per channel in a block must
    // reach that far. At 48 kHz its 10 ms fade in takes 480 samples (7.5 blocks); after it the ramp
    // passes exactly, before the selection nothing does.
    static constexpr int kChannels = 256;
    // make builds the switch with 256 channels on one side; inputs tells the test which side that
    // is, so both kinds share one wiring.
    struct Kind {
        std::string name;
        std::function<std::shared_ptr<processing::ProcessAdapter>(GraphFixture&)> make;
        bool inputs;  // the channels are inputs (else outputs)
    };
    const std::vector<Kind> kinds = {
        {"input switch", [](GraphFixture& f) { return processing::makeObject<processing::InputSwitch>(f.host, kChannels); }, true},
        {"output switch", [](GraphFixture& f) { return processing::makeObject<processing::OutputSwitch>(f.host, kChannels); }, false},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        GraphFixture f;
        auto mixer = kind.make(f);
        {
            auto j = f.graph->getJanitor();
            j->addProcessAdapter(mixer);
            // For the input switch this joins input 255 and output 0, for the output switch input
            // 0 and output 255. Either way the ramp can pass only when the last channel is
            // selected.
            j->connect(f.graph->getStartNode(), mixer->getInputNode(kind.inputs ? kChannels - 1 : 0));
            j->connect(mixer->getOutputNode(kind.inputs ? 0 : kChannels - 1), f.graph->getEndNode());
        }
        ASSERT_NE(f.graph->getPlan(), nullptr);
        const auto before = runRamp(*f.graph, 2);
        // Silence is checked first, so that the ramp found later must come from the selection and
        // not from a path that was open all along.
        for (const float sample : before)
            ASSERT_EQ(sample, 0.0f);
        auto* state = dynamic_cast<com::IHasState*>(mixer.get());
        ASSERT_NE(state, nullptr);
        // Channels count from 0, so the last of 256 is selected with 255.
        state->setState(kChannels - 1);
        const auto after = runRamp(*f.graph, 12);  // the ramp starts again at 1
        const auto ramp = delayedRamp(static_cast<int>(after.size()), 0, 1.0f);
        // The fade ends after 480 samples. The first block boundary behind it is the eighth, at
        // sample 512 with blocks of 64, and from there the gain must be exactly 1.
        for (std::size_t i = 8 * kBlock; i < after.size(); ++i)
            ASSERT_EQ(after[i], ramp[i]) << i;
        // Sample 256 lies about halfway through the 480 of the fade, where the ramp stands at 257,
        // so the output has to be strictly between 0 and that.
        EXPECT_GT(after[4 * kBlock], 0.0f);  // fading in
        EXPECT_LT(after[4 * kBlock], ramp[4 * kBlock]);
    }
}

/// Volumes read a fanned-out block without copying it when every consumer only reads; a consumer
/// that works in place makes the fan-out copy as before. Outputs must match either way.
TEST(GraphPlan, aFanOutIntoReadersSharesItsBlockAndEveryBranchKeepsItsOwnResult)
{
    using processing::Volume;
    struct Case {
        std::string name;
        // build sorts nodes into three lists: shared must hand one block to several readers,
        // copied must neither share nor read a shared block, and readers must read without
        // writing. A row leaves a list empty when it has nothing to check there.
        std::function<void(GraphFixture&, processing::Graph::Janitor&, std::vector<processing::ProcessorNode*>& shared,
                           std::vector<processing::ProcessorNode*>& copied,
                           std::vector<processing::ProcessorNode*>& readers)>
            build;
        float gain;
    };
    const auto volume = [](GraphFixture& f, processing::Graph::Janitor& j, float gain) {
        auto v = processing::makeObject<Volume>(f.host, gain);
        j.addProcessAdapter(v);
        return v;
    };
    // Volumes of these gains between the graph's input and output.
    const auto parallel = [&](GraphFixture& f, processing::Graph::Janitor& j, std::initializer_list<float> gains) {
        for (float gain : gains) {
            auto v = volume(f, j, gain);
            j.connect(f.graph->getStartNode(), v->getInputNode(0));
            j.connect(v->getOutputNode(0), f.graph->getEndNode());
        }
    };
    const std::vector<Case> cases = {
        {"three Volumes of one input, summed at the output",
         [&](GraphFixture& f, auto& j, auto& shared, auto&, auto&) {
             // The output is 0.5 + 0.25 + 2 = 2.75 times the ramp. Each Volume has to write its
             // result elsewhere, because the other two still read the same input block.
             parallel(f, j, {0.5f, 0.25f, 2.0f});
             shared = {f.graph->getStartNode().get()};
         },
         2.75f},
        {"six Volumes summed at the output (a sum takes its sources four at a time)",
         [&](GraphFixture& f, auto& j, auto& shared, auto&, auto&) {
             // With six sources the sum needs a full group of four and then a rest of two, so a
             // lost or repeated remainder would show against 7.875.
             parallel(f, j, {0.5f, 0.25f, 2.0f, 1.0f, 4.0f, 0.125f});
             shared = {f.graph->getStartNode().get()};
         },
         7.875f},
        {"an in-place consumer among them: the input is copied",
         [&](GraphFixture& f, auto& j, auto&, auto& copied, auto&) {
             // One consumer that writes is enough to end the sharing for the whole fan-out, so the
             // two Volumes beside it get copies as well. The output is 4 + 0.5 + 2 = 6.5 times the
             // ramp.
             auto g = added(j, GainAdapter::create(f.host, 4.0f));
             j.connect(f.graph->getStartNode(), g->getInputNode(0));
             j.connect(g->getOutputNode(0), f.graph->getEndNode());
             parallel(f, j, {0.5f, 2.0f});
             copied = {f.graph->getStartNode().get()};
         },
         6.5f},
        {"a shared Volume's own result fans out again, into Volumes and a chain that works in place",
         [&](GraphFixture& f, auto& j, auto& shared, auto& copied, auto& readers) {
             // Three routes meet at the output. side gives 8, first and a give 0.5 * 2 = 1, and
             // first, b and afterB give 0.5 * 0.25 * 4 = 0.5, together 9.5 times the ramp. The
             // input and the result of first are both fanned out to readers.
             auto first = volume(f, j, 0.5f);
             auto side = volume(f, j, 8.0f);  // reads the input beside first
             j.connect(f.graph->getStartNode(), first->getInputNode(0));
             j.connect(f.graph->getStartNode(), side->getInputNode(0));
             j.connect(side->getOutputNode(0), f.graph->getEndNode());
             auto a = volume(f, j, 2.0f);
             auto b = volume(f, j, 0.25f);
             auto afterB = volume(f, j, 4.0f);  // b's block is its own: scaled in place
             j.connect(first->getOutputNode(0), a->getInputNode(0));
             j.connect(first->getOutputNode(0), b->getInputNode(0));
             j.connect(b->getOutputNode(0), afterB->getInputNode(0));
             auto mix = added(j, DelayAdapter::create(f.host));
             j.connect(a->getOutputNode(0), mix->getInputNode(0));
             j.connect(afterB->getOutputNode(0), mix->getInputNode(0));
             j.connect(mix->getOutputNode(0), f.graph->getEndNode());
             shared = {f.graph->getStartNode().get(), first->getOutputNode(0).get()};
             readers = {first->getInputNode(0).get(), side->getInputNode(0).get(), a->getInputNode(0).get(),
                        b->getInputNode(0).get()};
             // afterB is the sole consumer of b, so it does not read a shared block and may scale
             // what it gets in place.
             copied = {afterB->getInputNode(0).get()};
         },
         8.0f + 0.5f * 2.0f + 0.5f * 0.25f * 4.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GraphFixture f;
        std::vector<processing::ProcessorNode*> shared, copied, readers;
        {
            auto janitor = f.graph->getJanitor();
            c.build(f, *janitor, shared, copied, readers);
        }
        for (const auto* node : readers)
            EXPECT_TRUE(node->readsShared()) << node->getName();
        for (const auto* node : shared)
            EXPECT_TRUE(node->sharesBlock()) << node->getName();
        for (const auto* node : copied) {
            EXPECT_FALSE(node->sharesBlock()) << node->getName();
            EXPECT_FALSE(node->readsShared()) << node->getName();
        }
        std::vector<float> right;
        const auto left = runRamp(*f.graph, 4, &right);
        // A reader that wrote into the shared block would change what its neighbours read, so the
        // exact sum also shows that the branches stayed apart.
        EXPECT_EQ(left, delayedRamp(4 * kBlock, 0, c.gain));
        EXPECT_EQ(right, delayedRamp(4 * kBlock, 0, -c.gain));
    }
}

/// Volumes whose only consumer is a sum (or a graph output) write and add their results straight
/// into it, in the sum's order; the sum comes out as the separate results added one by one, fades
/// included. A source of another kind, or a Volume read elsewhere too, keeps the plain sum.
TEST(GraphPlan, volumesSummedIntoADestinationWriteStraightIntoIt)
{
    using processing::Volume;
    // A row returns its destination with the kind of feed expected there. Direct means that the
    // Volumes write into the destination themselves; Sum means that their results are made first
    // and added afterwards.
    struct Case {
        std::string name;
        // Builds the circuit; returns the destination whose feed is checked and its kind.
        std::function<std::pair<processing::ProcessorNode*, Feed>(GraphFixture&, processing::Graph::Janitor&,
                                                                  std::vector<std::shared_ptr<Volume>>&)>
            build;
    };
    const auto volume = [](GraphFixture& f, processing::Graph::Janitor& j, float gain) {
        auto v = processing::makeObject<Volume>(f.host, gain);
        j.addProcessAdapter(v);
        j.connect(f.graph->getStartNode(), v->getInputNode(0));
        return v;
    };
    const std::vector<Case> cases = {
        {"one Volume into the output",
         [&](GraphFixture& f, auto& j, auto& volumes) {
             volumes = {volume(f, j, 0.5f)};
             j.connect(volumes[0]->getOutputNode(0), f.graph->getEndNode());
             return std::make_pair(static_cast<processing::ProcessorNode*>(f.graph->getEndNode().get()), Feed::Direct);
         }},
        {"five Volumes summed at the output",
         [&](GraphFixture& f, auto& j, auto& volumes) {
             // Gains such as 0.3 and 0.7 have no exact float value, so the sum depends on the
             // order in which the results are added. That lets the exact comparison below notice a
             // changed order.
             for (float gain : {0.5f, 0.3f, 0.7f, 0.9f, 0.1f}) {
                 volumes.push_back(volume(f, j, gain));
                 j.connect(volumes.back()->getOutputNode(0), f.graph->getEndNode());
             }
             return std::make_pair(static_cast<processing::ProcessorNode*>(f.graph->getEndNode().get()), Feed::Direct);
         }},
        {"three Volumes summed into a processor's input",
         [&](GraphFixture& f, auto& j, auto& volumes) {
             auto mix = added(j, DelayAdapter::create(f.host));
             for (float gain : {0.5f, 0.3f, 0.7f}) {
                 volumes.push_back(volume(f, j, gain));
                 j.connect(volumes.back()->getOutputNode(0), mix->getInputNode(0));
             }
             j.connect(mix->getOutputNode(0), f.graph->getEndNode());
             return std::make_pair(static_cast<processing::ProcessorNode*>(mix->getInputNode(0).get()), Feed::Direct);
         }},
        {"a processor working in place among the sources",
         [&](GraphFixture& f, auto& j, auto& volumes) {
             // The other processor sits between the two Volumes in the sum. A single source that
             // cannot write straight into the destination is enough to give the whole destination
             // the plain sum.
             volumes = {volume(f, j, 0.5f), volume(f, j, 0.3f)};
             auto g = added(j, GainAdapter::create(f.host, 0.25f));
             j.connect(f.graph->getStartNode(), g->getInputNode(0));
             for (const auto& source : {volumes[0]->getOutputNode(0), g->getOutputNode(0), volumes[1]->getOutputNode(0)})
                 j.connect(source, f.graph->getEndNode());
             return std::make_pair(static_cast<processing::ProcessorNode*>(f.graph->getEndNode().get()), Feed::Sum);
         }},
        {"a Volume that also feeds another processor",
         [&](GraphFixture& f, auto& j, auto& volumes) {
             // The first Volume's result is needed twice, by the output and by the next processor,
             // so it must exist as a block of its own and cannot be written only into the sum.
             volumes = {volume(f, j, 0.5f), volume(f, j, 0.3f)};
             auto after = added(j, GainAdapter::create(f.host, 0.25f));
             j.connect(volumes[0]->getOutputNode(0), after->getInputNode(0));
             for (const auto& source : {volumes[0]->getOutputNode(0), volumes[1]->getOutputNode(0), after->getOutputNode(0)})
                 j.connect(source, f.graph->getEndNode());
             return std::make_pair(static_cast<processing::ProcessorNode*>(f.graph->getEndNode().get()), Feed::Sum);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GraphFixture f;
        std::vector<std::shared_ptr<Volume>> volumes;
        std::pair<processing::ProcessorNode*, Feed> checked;
        {
            auto janitor = f.graph->getJanitor();
            checked = c.build(f, *janitor, volumes);
        }
        EXPECT_EQ(f.graph->getPlan()->getFeedKind(checked.first), checked.second);
        // Every Volume fades to a new gain over the blocks run.
        std::vector<float> initial;
        // Targets run 0.05, 0.15, 0.25 and so on, and none equals the gain that its Volume starts
        // with, so each of them really fades.
        const auto target = [](std::size_t k) { return 0.05f + 0.1f * static_cast<float>(k); };
        for (std::size_t k = 0; k < volumes.size(); ++k) {
            // The starting gain is noted before the change, because the single Volumes below have
            // to begin their fade from the same value.
            initial.push_back(volumes[k]->getParameter(0)->getValue());
            volumes[k]->parameterChanged(nullptr, target(k));
        }
        std::vector<float> right;
        const auto left = runRamp(*f.graph, 4, &right);

        // The same Volumes, each alone from the same state: their results added in the sum's order.
        if (checked.second != Feed::Direct)
            continue;
        // Only rows with a Direct feed come this far. The others have sources besides these
        // Volumes, so adding up the Volumes alone would not give their output.
        std::vector<float> sumLeft(left.size(), 0.0f), sumRight(right.size(), 0.0f);
        for (std::size_t k = 0; k < volumes.size(); ++k) {
            GraphFixture alone;
            // A fresh graph with the same starting gain and the same target repeats the fade from
            // its first sample, with no other source in the sum.
            between(alone, processing::makeObject<Volume>(alone.host, initial[k]))->parameterChanged(nullptr, target(k));
            std::vector<float> aloneRight;
            const auto aloneLeft = runRamp(*alone.graph, 4, &aloneRight);
            for (std::size_t i = 0; i < left.size(); ++i) {
                // The first result is taken over and the later ones are added in index order,
                // which is how the destination is filled. Float addition is not associative, so
                // the equality holds only if the order of the sources is kept.
                sumLeft[i] = k == 0 ? aloneLeft[i] : sumLeft[i] + aloneLeft[i];
                sumRight[i] = k == 0 ? aloneRight[i] : sumRight[i] + aloneRight[i];
            }
        }
        EXPECT_EQ(left, sumLeft);
        EXPECT_EQ(right, sumRight);
    }
}

/// Built-ins that the plan runs on the blocks it resolved (Volume, Pan) give, branch by branch, what
/// their own cycles give: a processor working in place gets a block of its own (a fan-out copies
/// for it), a Volume that reads a shared block leaves it to its neighbours, and a result that fans
/// out into processors working in place is pushed with copies.
TEST(GraphPlan, processorsRunOnResolvedBlocksKeepEveryBranchExact)
{
    // What one processor does to each channel. A Volume has two equal gains; a Pan has a different
    // pair unless it stands in the middle.
    struct Gains {
        float left;
        float right;
    };
    struct Case {
        std::string name;
        // Builds the circuit; gives each branch from the input to the output as its gains in order.
        std::function<void(GraphFixture&, processing::Graph::Janitor&, std::vector<std::vector<Gains>>&)> build;
        // Every step runs on resolved blocks: the plan's inline run (runResolvedFrom) may stand for runFrom.
        bool onlyResolved = true;
    };
    // Returns the base type, so that link and the lists below can take Volumes and Pans alike.
    const auto volume = [](GraphFixture& f, processing::Graph::Janitor& j, float gain) {
        auto v = processing::makeObject<processing::Volume>(f.host, gain);
        j.addProcessAdapter(v);
        return std::shared_ptr<processing::ProcessAdapter>(v);
    };
    const auto pan = [](GraphFixture& f, processing::Graph::Janitor& j, float position) {
        auto p = processing::makeObject<processing::Pan>(f.host);
        // A position p leaves 1 - p on the left and p on the right: 0.25 gives 0.75 and 0.25. It
        // is set before the Pan joins the graph, and the rows expect the full gains from the first
        // sample on.
        p->getParameter(0)->setValue(position);
        j.addProcessAdapter(p);
        return std::shared_ptr<processing::ProcessAdapter>(p);
    };
    const auto link = [](processing::Graph::Janitor& j, const std::shared_ptr<processing::ProcessAdapter>& a,
                         const std::shared_ptr<processing::ProcessAdapter>& b) {
        j.connect(a->getOutputNode(0), b->getInputNode(0));
    };
    const std::vector<Case> cases = {
        {"Pans and Volumes in a chain",
         [&](GraphFixture& f, auto& j, auto& branches) {
             // On the left the gains multiply to 0.75 * 2 * 0.5 * 0.5 * 0.875 = 0.328125, on the
             // right to 0.25 * 2 * 0.5 * 0.5 * 0.125 = 0.015625. The order in this list is the
             // order of the gains in branches.
             const std::vector<std::shared_ptr<processing::ProcessAdapter>> chain = {
                 pan(f, j, 0.25f), volume(f, j, 2.0f), pan(f, j, 0.5f), volume(f, j, 0.5f), pan(f, j, 0.125f)};
             j.connect(f.graph->getStartNode(), chain.front()->getInputNode(0));
             for (std::size_t k = 0; k + 1 < chain.size(); ++k)
                 link(j, chain[k], chain[k + 1]);
             j.connect(chain.back()->getOutputNode(0), f.graph->getEndNode());
             branches = {{{0.75f, 0.25f}, {2.0f, 2.0f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.875f, 0.125f}}};
         },
         false},  // the last Pan works in place: the output copies its block
        {"a Volume's result into a Pan beside a Volume",
         [&](GraphFixture& f, auto& j, auto& branches) {
             auto first = volume(f, j, 0.5f);
             auto p = pan(f, j, 0.25f);
             auto second = volume(f, j, 4.0f);
             j.connect(f.graph->getStartNode(), first->getInputNode(0));
             link(j, first, p);
             link(j, first, second);
             j.connect(p->getOutputNode(0), f.graph->getEndNode());
             j.connect(second->getOutputNode(0), f.graph->getEndNode());
             // The Pan writes in place while the other Volume still needs the same result, so
             // first has to be pushed with copies. The left output is 0.375 + 2 = 2.375 times the
             // ramp, the right one 0.125 + 2 = 2.125.
             branches = {{{0.5f, 0.5f}, {0.75f, 0.25f}}, {{0.5f, 0.5f}, {4.0f, 4.0f}}};
         },
         false},
        {"the input shared by Volumes, one of which feeds two Pans",
         [&](GraphFixture& f, auto& j, auto& branches) {
             auto side = volume(f, j, 8.0f);
             auto first = volume(f, j, 2.0f);
             auto a = pan(f, j, 0.25f);
             auto b = pan(f, j, 0.5f);
             j.connect(f.graph->getStartNode(), side->getInputNode(0));
             j.connect(f.graph->getStartNode(), first->getInputNode(0));
             link(j, first, a);
             link(j, first, b);
             // The edges are made in the order in which the branches are listed, because the
             // expected output adds them up in that order too.
             for (const auto& last : {side, a, b})
                 j.connect(last->getOutputNode(0), f.graph->getEndNode());
             branches = {{{8.0f, 8.0f}}, {{2.0f, 2.0f}, {0.75f, 0.25f}}, {{2.0f, 2.0f}, {0.5f, 0.5f}}};
         },
         false},
        {"Volumes in a chain",
         [&](GraphFixture& f, auto& j, auto& branches) {
             auto a = volume(f, j, 2.0f);
             auto b = volume(f, j, 0.5f);
             auto c = volume(f, j, 3.0f);
             j.connect(f.graph->getStartNode(), a->getInputNode(0));
             link(j, a, b);
             link(j, b, c);
             j.connect(c->getOutputNode(0), f.graph->getEndNode());
             // The product is 2 * 0.5 * 3 = 3. With nothing but Volumes in the circuit, the row
             // keeps the default of onlyResolved and is also run inline.
             branches = {{{2.0f, 2.0f}, {0.5f, 0.5f}, {3.0f, 3.0f}}};
         }},
        {"the input shared by Volumes summed at the output, one after a Volume of its own",
         [&](GraphFixture& f, auto& j, auto& branches) {
             auto a = volume(f, j, 2.0f);
             auto b = volume(f, j, 0.25f);
             auto c = volume(f, j, 4.0f);
             auto d = volume(f, j, 0.5f);
             for (const auto& v : {a, b, c})
                 j.connect(f.graph->getStartNode(), v->getInputNode(0));
             // c is read by d alone while a, b and c share the input, so d gets a block that
             // nobody else needs. The output is 2 + 0.25 + 4 * 0.5 = 4.25 times the ramp.
             link(j, c, d);
             for (const auto& v : {a, b, d})
                 j.connect(v->getOutputNode(0), f.graph->getEndNode());
             branches = {{{2.0f, 2.0f}}, {{0.25f, 0.25f}}, {{4.0f, 4.0f}, {0.5f, 0.5f}}};
         }},
        {"a processor on its own nodes after a Volume",
         [&](GraphFixture& f, auto& j, auto& branches) {
             auto first = volume(f, j, 2.0f);
             // GainAdapter pops and pushes on its own nodes, so the plan cannot run it on resolved
             // blocks. That rules out the inline run for the whole plan, although the Volume
             // before it would allow it.
             auto own = added(j, GainAdapter::create(f.host, 3.0f));
             j.connect(f.graph->getStartNode(), first->getInputNode(0));
             link(j, first, own);
             j.connect(own->getOutputNode(0), f.graph->getEndNode());
             branches = {{{2.0f, 2.0f}, {3.0f, 3.0f}}};
         },
         false},
    };
    constexpr int kBlocks = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GraphFixture f;
        std::vector<std::vector<Gains>> branches;
        {
            auto janitor = f.graph->getJanitor();
            c.build(f, *janitor, branches);
        }
        std::vector<float> right;
        const auto left = runRamp(*f.graph, kBlocks, &right);
        // Each branch's gains applied in its order, the branches added in the order they were built.
        std::vector<float> expectedLeft(kBlocks * kBlock, 0.0f), expectedRight(kBlocks * kBlock, 0.0f);
        // The gains are applied one after the other instead of as one product, so the expected
        // samples pass through the same intermediate values as in the graph.
        for (int i = 0; i < kBlocks * kBlock; ++i) {
            for (const auto& branch : branches) {
                float l = static_cast<float>(i + 1);
                float r = -static_cast<float>(i + 1);
                for (const Gains& g : branch) {
                    l *= g.left;
                    r *= g.right;
                }
                expectedLeft[static_cast<std::size_t>(i)] += l;
                expectedRight[static_cast<std::size_t>(i)] += r;
            }
        }
        EXPECT_EQ(left, expectedLeft);
        EXPECT_EQ(right, expectedRight);
        // An assertion, because the flag decides whether the inline run below is allowed at all.
        ASSERT_EQ(f.graph->getPlan()->runsOnlyResolved(), c.onlyResolved);
        if (c.onlyResolved) {
            // The same blocks again through the inline run: the same samples, bit for bit.
            std::vector<float> resolvedRight;
            // The last argument selects the inline run. The same graph can be used again with the
            // same expected samples because these circuits have no delay and no running fade that
            // would carry over from the first run.
            EXPECT_EQ(runRamp(*f.graph, kBlocks, &resolvedRight, true), expectedLeft);
            EXPECT_EQ(resolvedRight, expectedRight);
        }
    }
}

/// The inline run writes only what the steps write: a plan with an output pair to silence keeps
/// the full run, which zeroes it.
TEST(GraphPlan, aSilentOutputPairKeepsTheFullRun)
{
    // One input and two outputs of two channels each. Only the first output is wired, so the
    // second pair has no source and no step that writes it.
    GraphFixture f(1, 2);
    {
        auto janitor = f.graph->getJanitor();
        auto v = processing::makeObject<processing::Volume>(f.host, 2.0f);
        janitor->addProcessAdapter(v);
        janitor->connect(f.graph->getStartNode(), v->getInputNode(0));
        janitor->connect(v->getOutputNode(0), f.graph->getOutputNode(0));
    }
    EXPECT_FALSE(f.graph->getPlan()->runsOnlyResolved());
    Frames input;
    input.resize(kBlock);
    for (int i = 0; i < kBlock; ++i)
        input.channel(0)[i] = input.channel(1)[i] = static_cast<float>(i + 1);
    // The buffers start at 7, so the zeros found in channels 2 and 3 at the end must have been
    // written by the run.
    std::vector<std::vector<float>> channels(4, std::vector<float>(kBlock, 7.0f));  // what the host's buffers held
    float* outputs[4] = {channels[0].data(), channels[1].data(), channels[2].data(), channels[3].data()};
    f.graph->processPlannedBlock(input, outputs, kBlock);
    EXPECT_EQ(channels[0], delayedRamp(kBlock, 0, 2.0f));
    EXPECT_EQ(channels[2], std::vector<float>(kBlock, 0.0f));
    EXPECT_EQ(channels[3], std::vector<float>(kBlock, 0.0f));
}

/// A source that hands no block on in a cycle fails that cycle as a pop would: the processor after
/// it never runs on the block of an earlier cycle.
TEST(GraphPlan, aProcessorAfterASourceThatGaveNoBlockFailsTheCycle)
{
    class Skipping : public processing::ProcessAdapter {
    public:
        Skipping(const std::shared_ptr<kel::processing::IHostInfo>& host) : ProcessAdapter(host, 1, 1) {}
        void process(int n) override
        {
            // The block is popped even when it is not handed on. The adapter's own input stays
            // balanced that way, and the failure appears at the processor behind it.
            Frames& block = getInputNode(0)->popFrames();
            if (m_hands)
                getOutputNode(0)->pushAndCopy(block, n);
        }
        bool m_hands = true;
    };
    GraphFixture f;
    auto skipping = processing::makeObject<Skipping>(f.host);
    auto v = processing::makeObject<processing::Volume>(f.host, 2.0f);
    {
        auto janitor = f.graph->getJanitor();
        janitor->addProcessAdapter(skipping);
        janitor->addProcessAdapter(v);
        janitor->connect(f.graph->getStartNode(), skipping->getInputNode(0));
        janitor->connect(skipping->getOutputNode(0), v->getInputNode(0));
        janitor->connect(v->getOutputNode(0), f.graph->getEndNode());
    }
    ASSERT_EQ(f.graph->getPlan()->getFeedKind(v->getInputNode(0).get()), Feed::Forward);
    // A good cycle has to come first: after it there is an earlier block that the Volume could
    // wrongly read again.
    EXPECT_EQ(runRamp(*f.graph, 1), delayedRamp(kBlock, 0, 2.0f));
    skipping->m_hands = false;
    Frames input;
    input.resize(kBlock);
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    // The cycle is driven by hand to pin the exception to process itself. The content of the input
    // does not matter, only that a block was pushed.
    f.graph->pushInput(&input, kBlock, 0);
    EXPECT_THROW(f.graph->process(outputs, kBlock), com::qebError::StackUnderflow);
}

TEST(GraphPlan, aProcessorIsOneStepAndAnOtherNodeRunsItself)
{
    GraphFixture f(1, 2);
    auto a = GainAdapter::create(f.host, 2.0f);
    auto b = GainAdapter::create(f.host, 3.0f);
    auto node = f.add("plain node");
    {
        auto janitor = f.graph->getJanitor();
        janitor->addProcessAdapter(a);
        janitor->addProcessAdapter(b);
        // The plain node stands between the two adapters, so the plan has to hand blocks from an
        // adapter to a node that runs itself and on to an adapter again.
        janitor->connect(f.graph->getStartNode(), a->getInputNode(0));
        janitor->connect(a->getOutputNode(0), node);
        janitor->connect(node, b->getInputNode(0));
        janitor->connect(b->getOutputNode(0), f.graph->getEndNode());
    }
    const GraphPlan* plan = f.graph->getPlan();
    ASSERT_NE(plan, nullptr);
    // Eight nodes run in the order (two adapters with their port nodes, the plain node, the end
    // node); the plan has four steps. The second output is inactive and has none.
    EXPECT_EQ(f.graph->getProcessingOrder().size(), 8u);
    ASSERT_EQ(plan->getNumSteps(), 4u);
    using Kind = GraphPlan::StepKind;
    EXPECT_EQ(plan->getStepKind(0), Kind::Adapter);
    EXPECT_EQ(plan->getStepKind(1), Kind::Node);
    EXPECT_EQ(plan->getStepKind(2), Kind::Adapter);
    EXPECT_EQ(plan->getStepKind(3), Kind::Output);

    Frames input;
    input.resize(kBlock);
    for (int i = 0; i < kBlock; ++i)
        input.channel(0)[i] = input.channel(1)[i] = 1.0f;
    // Filled with 99 so that an output pair the plan merely skipped would not pass for a silent
    // one.
    std::vector<std::vector<float>> out(4, std::vector<float>(kBlock, 99.0f));
    float* outputs[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
    f.graph->pushInput(&input, kBlock, 0);
    f.graph->process(outputs, kBlock);
    EXPECT_EQ(out[0], std::vector<float>(kBlock, 6.0f));
    EXPECT_EQ(out[2], std::vector<float>(kBlock, 0.0f));  // the inactive pair is silent
    EXPECT_EQ(out[3], std::vector<float>(kBlock, 0.0f));
}

TEST(GraphPlan, anEditReplacesThePlanOnlyWhenTheTransactionEnds)
{
    GraphFixture f;
    auto a = between(f, GainAdapter::create(f.host, 2.0f));
    // A copy of the order, so the comparison inside the transaction is made against the old state
    // and not against the graph's live list.
    const auto orderBefore = f.graph->getProcessingOrder();
    auto b = GainAdapter::create(f.host, 3.0f);
    {
        auto janitor = f.graph->getJanitor();
        janitor->addProcessAdapter(b);
        janitor->connect(a->getOutputNode(0), b->getInputNode(0));
        // Without this removal the output would add the old path to the new one, 2 + 6 = 8 instead
        // of 6.
        janitor->removeEdge(a->getOutputNode(0), f.graph->getEndNode());
        janitor->connect(b->getOutputNode(0), f.graph->getEndNode());
        EXPECT_EQ(f.graph->getProcessingOrder(), orderBefore);  // ordered once, at the end
    }
    // The steps are a, b and the output; the port nodes of the two adapters add none.
    EXPECT_EQ(f.graph->getPlan()->getNumSteps(), 3u);
    EXPECT_EQ(runRamp(*f.graph, 2), delayedRamp(2 * kBlock, 0, 6.0f));
}

/// Edits that cannot change what is heard (adding processors, wiring processors that feed no output
/// yet, removing such a processor) keep the plan; the edit that makes them heard, or any edit of a
/// heard processor, orders again. Either way the blocks sound as the circuit is at that moment.
TEST(GraphPlan, editsOutsideTheHeardCircuitKeepThePlan)
{
    GraphFixture f;
    auto heard = between(f, GainAdapter::create(f.host, 2.0f));
    const auto planNow = [&] { return f.graph->getPlan(); };
    // ordersAgain tells whether the plan has to be another object after the edit, and gain what
    // the circuit must then give.
    struct Edit {
        std::string name;
        std::function<void(processing::Graph::Janitor&)> edit;
        bool ordersAgain;
        float gain;  // of the circuit after the edit
    };
    auto a = GainAdapter::create(f.host, 3.0f);
    auto b = DelayAdapter::create(f.host);  // sums its inputs
    auto spare = GainAdapter::create(f.host, 7.0f);
    // The rows are applied one after another to the same graph, so each depends on those before it
    // and their order matters. Up to the row that makes the chain heard, the output stays at 2;
    // then a and b add 3 to make 5, and without heard 3 is left.
    const std::vector<Edit> edits = {
        {"a processor added", [&](auto& j) { j.addProcessAdapter(a); }, false, 2.0f},
        {"another one", [&](auto& j) { j.addProcessAdapter(b); }, false, 2.0f},
        {"the input into the first", [&](auto& j) { j.connect(f.graph->getStartNode(), a->getInputNode(0)); }, false, 2.0f},
        {"the first into the second", [&](auto& j) { j.connect(a->getOutputNode(0), b->getInputNode(0)); }, false, 2.0f},
        {"a heard processor into one unheard", [&](auto& j) { j.connect(heard->getOutputNode(0), b->getInputNode(0)); },
         false, 2.0f},
        {"that edge removed again", [&](auto& j) { j.removeEdge(heard->getOutputNode(0), b->getInputNode(0)); }, false,
         2.0f},
        {"a spare processor added and removed",
         [&](auto& j) {
             // Adding, wiring and removing happen in one transaction, so the edge from b has to
             // disappear together with spare.
             j.addProcessAdapter(spare);
             j.connect(b->getOutputNode(0), spare->getInputNode(0));
             j.removeProcessAdapter(spare);
         },
         false, 2.0f},
        {"the chain made heard", [&](auto& j) { j.connect(b->getOutputNode(0), f.graph->getEndNode()); }, true, 5.0f},
        {"an input added to a heard processor", [&](auto& j) { j.addAdapterInput(b->addInputNode("extra")); }, true,
         5.0f},
        {"a heard processor removed", [&](auto& j) { j.removeProcessAdapter(heard); }, true, 3.0f},
        {"a transaction without an edit", [](auto&) {}, true, 3.0f},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        const auto* before = planNow();
        {
            auto janitor = f.graph->getJanitor();
            e.edit(*janitor);
        }
        // Plans are compared by address: an edit outside the heard circuit must leave the very
        // same object in place, not an equal one.
        EXPECT_EQ(planNow() != before, e.ordersAgain);
        // The sound is checked after every edit, also where the plan was kept, because a kept plan
        // must still match what is wired to the output.
        EXPECT_EQ(runRamp(*f.graph, 2), delayedRamp(2 * kBlock, 0, e.gain));
    }
}

TEST(GraphPlan, anOrderThatFailsLeavesSilenceNotThePlanOfRemovedProcessors)
{
    GraphFixture f;
    auto a = GainAdapter::create(f.host, 2.0f);
    {
        auto janitor = f.graph->getJanitor();
        janitor->addProcessAdapter(a);
        janitor->connect(f.graph->getStartNode(), a->getInputNode(0));
        janitor->connect(a->getOutputNode(0), f.graph->getEndNode());
    }
    ASSERT_EQ(runRamp(*f.graph, 1), delayedRamp(kBlock, 0, 2.0f));
    // For the order to fail, the fixture's pointer has to be the last owner of the host.
    f.host.reset();  // the next order cannot learn the block size
    {
        auto janitor = f.graph->getJanitor();
        janitor->removeProcessAdapter(a);
    }
    // Drops the test's own reference as well, so a plan that had survived the failed order would
    // point to a processor that is gone.
    a.reset();
    EXPECT_EQ(f.graph->getPlan(), nullptr);
    // The input node must not keep a forward target either, since that would be the removed
    // adapter's input.
    EXPECT_EQ(f.graph->getStartNode()->getForward(), nullptr);
    Frames input;
    input.resize(kBlock);
    input.clear(kBlock);
    // The 99 in the buffers makes sure that silence is written when there is no plan, not just
    // that nothing is added.
    std::vector<float> left(kBlock, 99.0f), right(kBlock, 99.0f);
    float* outputs[2] = {left.data(), right.data()};
    f.graph->pushInput(&input, kBlock, 0);
    f.graph->process(outputs, kBlock);
    EXPECT_EQ(left, std::vector<float>(kBlock, 0.0f));
    EXPECT_EQ(right, std::vector<float>(kBlock, 0.0f));
    // The pushed input has to be taken off the stack even though no step reads it; otherwise a
    // block would pile up with each cycle.
    EXPECT_EQ(f.graph->getStartNode()->getStackSize(), 0);
}

TEST(GraphEdit, aLongCycleIsRefusedWithoutOrderingTheGraph)
{
    GraphFixture f;
    std::vector<std::shared_ptr<LatencyNode>> chain;
    {
        auto janitor = f.graph->getJanitor();
        // One janitor spans the whole loop, so the graph is not ordered while the chain is built.
        // The refusals below must come from the search for a path, not from an order that fails.
        for (int i = 0; i < 300; ++i) {
            chain.push_back(LatencyNode::create("n" + std::to_string(i)));
            janitor->addNode(chain.back());
            if (i > 0) {
                // connect returns 0 when the edge was taken and 1 when it was refused because it
                // would close a cycle.
                EXPECT_EQ(janitor->connect(chain[static_cast<std::size_t>(i) - 1], chain.back()), 0);
            }
        }
        // This edge would close a loop through all 300 nodes, and the next one a loop from node 20
        // to node 150. A refusal must leave the graph as it was, which the checks after the
        // transaction rely on.
        EXPECT_EQ(janitor->connect(chain.back(), chain.front()), 1);
        EXPECT_EQ(janitor->connect(chain[150], chain[20]), 1);
        EXPECT_EQ(janitor->connect(chain[20], chain[150]), 0);  // a shortcut forward is no cycle
        janitor->connect(f.graph->getStartNode(), chain.front());
        janitor->connect(chain.back(), f.graph->getEndNode());
    }
    EXPECT_FALSE(f.graph->hasCycle());
    // The last node has its one edge to the end node, so the refused edge back to the front has
    // left no second consumer behind.
    EXPECT_EQ(chain.back()->getNumFrameCopies(), 1);
    // The 300 nodes of the chain and the end node; the start node is not part of the order.
    EXPECT_EQ(f.graph->getProcessingOrder().size(), 301u);
    // The shortcut's block joins the chain's at node 150: the ramp arrives twice.
    EXPECT_EQ(runRamp(*f.graph, 2), delayedRamp(2 * kBlock, 0, 2.0f));
}

}  // namespace
