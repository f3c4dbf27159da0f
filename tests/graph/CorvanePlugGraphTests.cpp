#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

#include "graph/GraphTestSupport.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/base/AudioThread.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/graph/Graph.h"
#include "processing/graph/GraphPlan.h"
#include "processing/parameter/Parameter.h"
#include "support/DelayAdapter.h"
#include "vardun/com/threads/TimedLock.h"

namespace {

using namespace corvane::test;

/// The plug-in object's host: two inputs, `outputs` outputs, records what it is told.
class RecordingHost : public vardun::dsp::IHost {
public:
    explicit RecordingHost(std::int32_t outputs = 2) : m_outputs(outputs) {}
    void setInitialDelay(std::int32_t samples) override { delay = samples; }  // on the timer worker
    void setIO(std::int32_t, std::int32_t) override {}
    void automateParameter(std::int32_t index) override { reports.push_back(index); }
    bool getTimeInfo(std::int32_t, vardun::dsp::HostTimeInfo& record) override
    {
        record = {};
        return false;
    }
    bool sizeWindow(std::int32_t, std::int32_t) override { return false; }
    platform::vst2::AEffEditor* getEditor() override { return nullptr; }
    std::int32_t getNumInputs() override { return 2; }
    std::int32_t getNumOutputs() override { return m_outputs; }
    std::int32_t getNumParameters() override { return 512; }
    /// Where the output count lies, as a wrapper's effect record holds it.
    const std::int32_t* outputsRecord() const { return &m_outputs; }

    std::atomic<std::int32_t> delay{-1};
    std::vector<std::int32_t> reports;

private:
    std::int32_t m_outputs;
};

struct PlugFixture {
    /// `record`: the object reads the host's output count where the host keeps it, as under the
    /// wrapper; otherwise it asks the host.
    explicit PlugFixture(std::int32_t outputs = 2, bool record = false) : host(outputs)
    {
        plug.setHost(&host, record ? host.outputsRecord() : nullptr);
    }
    void start(std::int32_t blockSize = 64)
    {
        plug.open();
        plug.setSampleRate(48000.0f);
        plug.setBlockSize(blockSize);
    }
    /// One block of `n` samples of 0.5 in, 7 out before; returns the left output.
    std::vector<float> block(std::int32_t n)
    {
        std::vector<float> in(static_cast<std::size_t>(n), 0.5f);
        left.assign(static_cast<std::size_t>(n), 7.0f);
        right.assign(static_cast<std::size_t>(n), 7.0f);
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data(), right.data()};
        plug.processReplacing(inputs, outputs, n);
        return left;
    }
    void passThrough(const std::shared_ptr<DelayAdapter>& adapter)
    {
        const auto& graph = plug.getGraph();
        auto janitor = graph->getJanitor();
        janitor->addProcessAdapter(adapter);
        janitor->connect(graph->getStartNode(), adapter->getInputNode(0));
        janitor->connect(adapter->getOutputNode(0), graph->getEndNode());
    }

    RecordingHost host;
    kel::processing::CorvanePlug plug;
    std::vector<float> left;
    std::vector<float> right;
};

TEST(CorvanePlugGraph, openBuildsOneGraphAndReopeningKeepsIt)
{
    PlugFixture f;
    EXPECT_EQ(f.block(8), std::vector<float>(8, 0.0f));  // before open: silence
    f.plug.open();
    const auto graph = f.plug.getGraph();
    ASSERT_NE(graph, nullptr);
    f.plug.open();
    f.plug.close();
    f.plug.open();
    EXPECT_EQ(f.plug.getGraph(), graph);
    EXPECT_EQ(graph->getNumOutputs(), 1);
    EXPECT_EQ(graph->getPreparedBlockSize(), 0);  // no host settings yet
    f.plug.setBlockSize(128);
    EXPECT_EQ(graph->getPreparedBlockSize(), 0);  // still no sample rate
    f.plug.setSampleRate(44100.0f);
    EXPECT_EQ(graph->getPreparedBlockSize(), 128);
}

TEST(CorvanePlugGraph, refusedHostSettingsAreReportedNotThrown)
{
    PlugFixture f;
    f.start(64);
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(f.plug.setBlockSize(-4));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Invalid blockSize: -4"), std::string::npos);
    f.passThrough(DelayAdapter::create(f.plug.getHostInfo()));
    EXPECT_EQ(f.plug.getGraph()->getPreparedBlockSize(), 0);
    EXPECT_EQ(f.block(64), std::vector<float>(64, 0.0f));  // no usable block size: silence
    f.plug.setBlockSize(64);
    EXPECT_EQ(f.block(64), std::vector<float>(64, 0.5f));
}

TEST(CorvanePlugGraph, aFailingNodeGivesASilentBlockAndTheNextBlockRuns)
{
    struct FailOnce : DelayAdapter {
        using DelayAdapter::DelayAdapter;
        void process(int n) override
        {
            if (fail) {
                fail = false;
                throw std::runtime_error("processor failed");
            }
            DelayAdapter::process(n);
        }
        bool fail = true;
    };
    PlugFixture f;
    f.start();
    auto failing = processing::makeObject<FailOnce>(f.plug.getHostInfo(), 1, 1, 0);
    f.passThrough(failing);
    f.passThrough(DelayAdapter::create(f.plug.getHostInfo()));
    EXPECT_EQ(f.block(64), std::vector<float>(64, 0.0f));
    EXPECT_EQ(f.right, std::vector<float>(64, 0.0f));
    EXPECT_EQ(f.block(64), std::vector<float>(64, 1.0f));  // both adapters again: 0.5 + 0.5
}

// A block like the last one skips the checks; a node failing in it still gives silence on both
// channels, and the block after it runs the whole circuit again.
TEST(CorvanePlugGraph, aNodeFailingInARepeatedBlockGivesSilenceAndTheNextBlockRuns)
{
    // Neither processor asks for the host's time, so a repeated block goes straight to the plan.
    struct FailOnDemand : DelayAdapter {
        using DelayAdapter::DelayAdapter;
        bool readsHostTime() const override { return false; }
        void process(int n) override
        {
            if (fail) {
                fail = false;
                throw std::runtime_error("processor failed");
            }
            DelayAdapter::process(n);
        }
        bool fail = false;
    };
    PlugFixture f;
    f.start();
    auto failing = processing::makeObject<FailOnDemand>(f.plug.getHostInfo(), 1, 1, 0);
    f.passThrough(failing);
    f.passThrough(processing::makeObject<FailOnDemand>(f.plug.getHostInfo(), 1, 1, 0));
    ASSERT_FALSE(f.plug.getGraph()->readsHostTime());
    std::vector<float> in(64, 0.5f), left(64), right(64);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {left.data(), right.data()};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        failing->fail = k == 2;  // the same buffers every block: k = 2 repeats k = 1
        left.assign(64, 7.0f);
        right.assign(64, 7.0f);
        f.plug.processReplacing(inputs, outputs, 64);
        const float expected = k == 2 ? 0.0f : 1.0f;  // both adapters: 0.5 + 0.5
        EXPECT_EQ(left, std::vector<float>(64, expected));
        EXPECT_EQ(right, std::vector<float>(64, expected));
    }
}

// One processor between the input and the output, on the blocks the plan resolved, with the output
// count where a wrapper keeps it: the plan is one call, which a repeated block makes without any
// check of its own. It still marks its thread as the audio thread's when the host moves its blocks
// to a new thread, gives silence for a block that throws, and runs the next one.
TEST(CorvanePlugGraph, aOneStepBlockFollowsItsThreadAndGivesSilenceForAThrow)
{
    struct ResolvedPass : DelayAdapter {
        using DelayAdapter::DelayAdapter;
        bool readsHostTime() const override { return false; }
        bool processesOutOfPlace() const override { return true; }
        void processResolved(processing::Frames& input, processing::Frames* result, bool adds, int n) override
        {
            marked = ::processing::AudioThread::isCurrent();
            if (fail) {
                fail = false;
                throw std::runtime_error("processor failed");
            }
            if (result == nullptr)
                return;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    result->channel(c)[i] = (adds ? result->channel(c)[i] : 0.0f) + input.channel(c)[i];
        }
        bool fail = false;
        bool marked = false;
    };
    PlugFixture f(2, true);
    f.start();
    auto pass = processing::makeObject<ResolvedPass>(f.plug.getHostInfo(), 1, 1, 0);
    f.passThrough(pass);
    ASSERT_TRUE(f.plug.getGraph()->getPlan()->runsOneStep());
    std::vector<float> in(64, 0.5f), left(64), right(64);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {left.data(), right.data()};
    const auto block = [&] {
        left.assign(64, 7.0f);
        right.assign(64, 7.0f);
        pass->marked = false;
        f.plug.processReplacing(inputs, outputs, 64);
    };
    // Blocks on this thread, on new threads one after the other (each may start where the last
    // one ended), and back here; a block that throws on each of them.
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        pass->fail = k % 4 == 2;
        if (k >= 4 && k < 10) {
            std::thread host(block);
            host.join();
        } else {
            block();
        }
        EXPECT_TRUE(pass->marked);
        EXPECT_FALSE(::processing::AudioThread::isCurrent());
        const float expected = k % 4 == 2 ? 0.0f : 0.5f;
        EXPECT_EQ(left, std::vector<float>(64, expected));
        EXPECT_EQ(right, std::vector<float>(64, expected));
    }
    {
        // An edit holding the graph: silence, without the processor.
        auto janitor = f.plug.getGraph()->getJanitor();
        block();
        EXPECT_FALSE(pass->marked);
        EXPECT_EQ(left, std::vector<float>(64, 0.0f));
        EXPECT_EQ(right, std::vector<float>(64, 0.0f));
    }
    block();
    EXPECT_EQ(left, std::vector<float>(64, 0.5f));
}

TEST(CorvanePlugGraph, aGraphLockNotObtainedInTimeGivesSilence)
{
    vardun::com::LockWaits::setTestDivisor(1000);
    PlugFixture f;
    f.start();
    f.passThrough(DelayAdapter::create(f.plug.getHostInfo()));
    {
        auto janitor = f.plug.getGraph()->getJanitor();
        EXPECT_EQ(f.block(64), std::vector<float>(64, 0.0f));
    }
    EXPECT_EQ(f.block(64), std::vector<float>(64, 0.5f));
    vardun::com::LockWaits::setTestDivisor(1);
}

TEST(CorvanePlugGraph, aGraphLoadedFromAChunkKeepsBlocksOutWhileItIsEdited)
{
    PlugFixture f;
    f.start();
    void* data = nullptr;
    const std::int32_t size = f.plug.getChunk(&data);
    ASSERT_GT(size, 0);
    const std::vector<char> chunk(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    const ::processing::Graph* first = f.plug.getGraph().get();
    ASSERT_EQ(f.plug.setChunk(chunk.data(), size, 0), size);
    ASSERT_NE(f.plug.getGraph().get(), first);
    f.passThrough(DelayAdapter::create(f.plug.getHostInfo()));
    {
        // The block neither waits nor runs beside the edit of the live graph.
        auto janitor = f.plug.getGraph()->getJanitor();
        EXPECT_EQ(f.block(64), std::vector<float>(64, 0.0f));
        EXPECT_EQ(f.right, std::vector<float>(64, 0.0f));
    }
    EXPECT_EQ(f.block(64), std::vector<float>(64, 0.5f));
}

TEST(CorvanePlugGraph, shortAndLongHostBlocksAndNoBlockSize)
{
    PlugFixture f;
    f.plug.open();
    f.passThrough(DelayAdapter::create(f.plug.getHostInfo()));
    f.plug.setSampleRate(48000.0f);
    EXPECT_EQ(f.block(32), std::vector<float>(32, 0.0f));  // block size 0: silent
    f.plug.setBlockSize(64);
    EXPECT_EQ(f.block(17), std::vector<float>(17, 0.5f));
    EXPECT_EQ(f.block(200), std::vector<float>(200, 0.5f));
}

// Volumes only read their input, so the host's input buffers go into the graph as they are; each
// Volume writes straight into its output pair. A host that processes in place hands the input
// buffers as the first output pair too: the first Volume's result would overwrite what the second
// one still reads, so then the input is copied first. The host's input is never written otherwise.
TEST(CorvanePlugGraph, theHostInputIsReadInPlaceUnlessAnOutputOverlapsIt)
{
    RecordingHost host(4);
    kel::processing::CorvanePlug plug;
    plug.setHost(&host);
    plug.open();
    plug.setSampleRate(48000.0f);
    plug.setBlockSize(64);
    const auto& graph = plug.getGraph();
    {
        auto janitor = graph->getJanitor();
        const auto branch = [&](float gain, unsigned output) {
            auto volume = processing::makeObject<processing::Volume>(plug.getHostInfo(), gain);
            janitor->addProcessAdapter(volume);
            janitor->connect(graph->getStartNode(), volume->getInputNode(0));
            janitor->connect(volume->getOutputNode(0), graph->getOutputNode(output));
        };
        branch(2.0f, 0);
        branch(0.5f, 1);
    }
    EXPECT_TRUE(graph->onlyReadsInput(0));
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "outputs over the inputs" : "separate buffers");
        std::vector<float> left(64), right(64);
        for (int i = 0; i < 64; ++i) {
            left[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
            right[static_cast<std::size_t>(i)] = -static_cast<float>(i + 1);
        }
        const auto inLeft = left, inRight = right;
        std::vector<std::vector<float>> out(4, std::vector<float>(64, 7.0f));
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
        if (inPlace) {
            outputs[0] = left.data();
            outputs[1] = right.data();
        }
        plug.processReplacing(inputs, outputs, 64);
        for (int i = 0; i < 64; ++i) {
            const auto k = static_cast<std::size_t>(i);
            ASSERT_EQ(outputs[0][k], 2.0f * inLeft[k]) << i;
            ASSERT_EQ(outputs[1][k], 2.0f * inRight[k]) << i;
            ASSERT_EQ(outputs[2][k], 0.5f * inLeft[k]) << i;
            ASSERT_EQ(outputs[3][k], 0.5f * inRight[k]) << i;
        }
        if (!inPlace) {
            EXPECT_EQ(left, inLeft);
            EXPECT_EQ(right, inRight);
        }
    }
}

// A host may hand other buffers in any block: its own pair, another pair, the inputs themselves with
// the channels crossed over, a shorter block. Each block's result lands in the buffers of that block
// and nowhere else, and where an output lies over the input the input is read before it is written.
TEST(CorvanePlugGraph, eachBlockWritesIntoTheBuffersItsHostHandsItThen)
{
    PlugFixture f;
    f.start(64);
    const auto& graph = f.plug.getGraph();
    {
        auto janitor = graph->getJanitor();
        auto volume = processing::makeObject<processing::Volume>(f.plug.getHostInfo(), 2.0f);
        janitor->addProcessAdapter(volume);
        janitor->connect(graph->getStartNode(), volume->getInputNode(0));
        janitor->connect(volume->getOutputNode(0), graph->getEndNode());
    }
    enum class Into { firstPair, secondPair, inputsCrossed };
    struct Layout {
        const char* name;
        std::int32_t n;
        Into into;
    };
    const Layout layouts[] = {
        {"the first pair", 64, Into::firstPair},          {"the second pair", 64, Into::secondPair},
        {"the inputs, crossed", 64, Into::inputsCrossed}, {"the first pair again", 64, Into::firstPair},
        {"the second pair, shorter", 32, Into::secondPair}, {"the inputs, crossed, shorter", 32, Into::inputsCrossed},
        {"the first pair, whole", 64, Into::firstPair},
    };
    std::vector<float> pairs[2][2];
    std::vector<float> in[2];
    int round = 0;
    // Each layout twice: the second block repeats the first and takes none of its checks.
    for (int k = 0; k < 2 * static_cast<int>(std::size(layouts)); ++k) {
        const Layout& layout = layouts[k / 2];
        SCOPED_TRACE(layout.name);
        SCOPED_TRACE(k % 2 == 0 ? "first block" : "repeated block");
        const auto n = static_cast<std::size_t>(layout.n);
        ++round;
        for (int c = 0; c < 2; ++c) {
            in[c].resize(64);
            for (std::size_t i = 0; i < 64; ++i)
                in[c][i] = static_cast<float>((c == 0 ? 1 : -1) * (static_cast<int>(i) + 100 * round));
            for (auto& pair : pairs)
                pair[c].assign(64, 7.0f);
        }
        const std::vector<float> before[2] = {in[0], in[1]};
        float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {};
        switch (layout.into) {
        case Into::firstPair:
            outputs[0] = pairs[0][0].data(), outputs[1] = pairs[0][1].data();
            break;
        case Into::secondPair:
            outputs[0] = pairs[1][0].data(), outputs[1] = pairs[1][1].data();
            break;
        case Into::inputsCrossed:
            outputs[0] = in[1].data(), outputs[1] = in[0].data();
            break;
        }
        f.plug.processReplacing(inputs, outputs, layout.n);
        for (int c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(outputs[c][i], 2.0f * before[c][i]) << "channel " << c << ", sample " << i;
        for (int p = 0; p < 2; ++p)
            if (!(layout.into == Into::firstPair && p == 0) && !(layout.into == Into::secondPair && p == 1))
                for (int c = 0; c < 2; ++c)
                    EXPECT_EQ(pairs[p][c], std::vector<float>(64, 7.0f)) << "pair " << p << " was written";
        if (layout.into != Into::inputsCrossed)
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ(in[c], before[c]) << "input " << c << " was written";
    }
}

// A host hands the same buffers block after block, so a block like the last one skips the checks
// that held then; every change between blocks is still seen: a slice of a longer block, an edit of
// the circuit, a new block size, the outputs laid over the inputs. The buffers stay the same
// throughout, and each block gets new input.
TEST(CorvanePlugGraph, aBlockLikeTheLastOneStillSeesEveryChangeSinceThen)
{
    PlugFixture f;
    f.start(64);
    const auto& graph = f.plug.getGraph();
    std::shared_ptr<processing::Volume> first;
    {
        auto janitor = graph->getJanitor();
        first = processing::makeObject<processing::Volume>(f.plug.getHostInfo(), 2.0f);
        janitor->addProcessAdapter(first);
        janitor->connect(graph->getStartNode(), first->getInputNode(0));
        janitor->connect(first->getOutputNode(0), graph->getEndNode());
    }
    const auto halveAfterTheFirst = [&] {
        auto janitor = graph->getJanitor();
        auto second = processing::makeObject<processing::Volume>(f.plug.getHostInfo(), 0.5f);
        janitor->addProcessAdapter(second);
        janitor->removeEdge(first->getOutputNode(0), graph->getEndNode());
        janitor->connect(first->getOutputNode(0), second->getInputNode(0));
        janitor->connect(second->getOutputNode(0), graph->getEndNode());
    };
    struct Step {
        const char* name;
        std::int32_t n;
        float gain;  // of the whole circuit, from this block on
        std::function<void()> before;
        bool overInputs = false;
    };
    const Step steps[] = {
        {"a block", 64, 2.0f, {}},
        {"the same again", 64, 2.0f, {}},
        {"a longer block, in slices", 200, 2.0f, {}},
        {"the first length again", 64, 2.0f, {}},
        {"and once more", 64, 2.0f, {}},
        {"after an edit", 64, 1.0f, halveAfterTheFirst},
        {"after the edit, again", 64, 1.0f, {}},
        {"a smaller block size", 64, 1.0f, [&] { f.plug.setBlockSize(32); }},
        {"the smaller size again", 64, 1.0f, {}},
        {"the first size back", 64, 1.0f, [&] { f.plug.setBlockSize(64); }},
        {"the outputs over the inputs", 64, 1.0f, {}, true},
        {"over the inputs again", 64, 1.0f, {}, true},
        {"apart again", 64, 1.0f, {}},
    };
    std::vector<float> in[2] = {std::vector<float>(200), std::vector<float>(200)};
    std::vector<float> out[2] = {std::vector<float>(200), std::vector<float>(200)};
    int round = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.before)
            step.before();
        ++round;
        for (int c = 0; c < 2; ++c) {
            for (std::size_t i = 0; i < 200; ++i)
                in[c][i] = static_cast<float>((c == 0 ? 1 : -1) * (static_cast<int>(i) + 1000 * round));
            out[c].assign(200, 7.0f);
        }
        const std::vector<float> before[2] = {in[0], in[1]};
        float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        if (step.overInputs) {
            outputs[0] = in[0].data();
            outputs[1] = in[1].data();
        }
        f.plug.processReplacing(inputs, outputs, step.n);
        for (int c = 0; c < 2; ++c) {
            for (std::size_t i = 0; i < 200; ++i) {
                const float expected = i < static_cast<std::size_t>(step.n) ? step.gain * before[c][i]
                                       : step.overInputs                   ? before[c][i]
                                                                           : 7.0f;
                ASSERT_EQ(outputs[c][i], expected) << "channel " << c << ", sample " << i;
            }
            if (!step.overInputs) {
                EXPECT_EQ(in[c], before[c]) << "input " << c << " was written";
            }
        }
    }
}

// A circuit that only wires the input to the first output pair: the input is copied there (or left
// where it is, for a host processing in place), the idle pair zeroed, whichever way the host lays
// out its buffers, including outputs crossed over the inputs; a host block longer than the prepared
// size is handed on whole. Blocks after it, with a processor added, run the graph as before.
TEST(CorvanePlugGraph, aCircuitThatOnlyPassesTheInputOnHandsItToTheOutputs)
{
    PlugFixture f(4);
    f.start();
    auto& plug = f.plug;
    const auto& graph = plug.getGraph();
    graph->getJanitor()->connect(graph->getStartNode(), graph->getOutputNode(0));
    ASSERT_NE(graph->getPlan(), nullptr);
    EXPECT_TRUE(graph->getPlan()->passesInputThrough());

    enum class Layout { apart, inPlace, crossed };
    for (const Layout layout : {Layout::apart, Layout::inPlace, Layout::crossed}) {
        for (const int n : {64, 150}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(layout) << " " << n);
            std::vector<float> left(static_cast<std::size_t>(n)), right(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                left[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
                right[static_cast<std::size_t>(i)] = i == 3 ? -0.0f : -static_cast<float>(i + 1);
            }
            const auto inLeft = left, inRight = right;
            std::vector<std::vector<float>> out(4, std::vector<float>(static_cast<std::size_t>(n), 7.0f));
            float* inputs[2] = {left.data(), right.data()};
            float* outputs[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
            if (layout == Layout::inPlace) {
                outputs[0] = left.data();
                outputs[1] = right.data();
            } else if (layout == Layout::crossed) {
                outputs[0] = right.data();
                outputs[1] = left.data();
            }
            plug.processReplacing(inputs, outputs, n);
            for (int i = 0; i < n; ++i) {
                const auto k = static_cast<std::size_t>(i);
                ASSERT_EQ(outputs[0][k], inLeft[k]) << i;
                ASSERT_EQ(outputs[1][k], inRight[k]) << i;
                ASSERT_EQ(std::signbit(outputs[1][k]), std::signbit(inRight[k])) << i;
                ASSERT_EQ(outputs[2][k], 0.0f) << i;
                ASSERT_EQ(outputs[3][k], 0.0f) << i;
            }
        }
    }
    const auto& nodes = graph->getNodeGraph();
    for (auto [it, end] = boost::vertices(nodes); it != end; ++it)
        EXPECT_EQ(boost::get(processing::bgl::processor_node_t(), nodes, *it)->getStackSize(), 0);

    {
        auto janitor = graph->getJanitor();
        auto volume = processing::makeObject<processing::Volume>(plug.getHostInfo(), 2.0f);
        janitor->addProcessAdapter(volume);
        janitor->connect(graph->getStartNode(), volume->getInputNode(0));
        janitor->connect(volume->getOutputNode(0), graph->getOutputNode(1));
    }
    EXPECT_FALSE(graph->getPlan()->passesInputThrough());
    std::vector<float> left(64, 0.25f), right(64, -0.5f);
    std::vector<std::vector<float>> out(4, std::vector<float>(64, 7.0f));
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
    plug.processReplacing(inputs, outputs, 64);
    EXPECT_EQ(out[0], left);
    EXPECT_EQ(out[1], right);
    EXPECT_EQ(out[2], std::vector<float>(64, 0.5f));
    EXPECT_EQ(out[3], std::vector<float>(64, -1.0f));
}

TEST(CorvanePlugGraph, theGraphsDelayReachesTheHost)
{
    PlugFixture f;
    f.start();
    auto adapter = DelayAdapter::create(f.plug.getHostInfo(), 1, 1, 0);
    f.passThrough(adapter);
    adapter->setLatency(256);
    EXPECT_TRUE(eventually([&] { return f.host.delay.load() == 256; }));
}

// A host setting and reading parameters (and sending MIDI) on one thread while another thread loads
// chunks: the calls never wait for the load and never reach a released graph (the sanitizer
// builds check the latter); every load replaces the graph, the last one stays.
TEST(CorvanePlugGraph, parameterCallsDuringChunkLoadsUseALiveGraphWithoutWaiting)
{
    PlugFixture f;
    f.start();
    f.plug.setParameter(3, 0.25f);
    void* data = nullptr;
    const std::int32_t size = f.plug.getChunk(&data);
    ASSERT_GT(size, 0);
    const std::vector<char> chunk(static_cast<const char*>(data), static_cast<const char*>(data) + size);

    std::atomic<bool> done{false};
    std::atomic<long> calls{0};
    std::atomic<long> slowCalls{0};
    std::thread host([&] {
        platform::vst2::VstEvents none{0, 0, {}};
        while (!done) {
            const auto start = std::chrono::steady_clock::now();
            float value = -1.f;
            f.plug.setParameter(3, 0.25f);
            f.plug.getParameter(3, value);
            f.plug.processEvents(none);
            if (value != 0.25f && value != 0.f)
                ADD_FAILURE() << "read " << value;
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(200))
                ++slowCalls;
            ++calls;
        }
    });
    const ::processing::Graph* first = f.plug.getGraph().get();
    for (int i = 0; i < 20; ++i) {
        const auto taken = f.plug.setChunk(chunk.data(), size, 0);
        EXPECT_EQ(taken, size);  // not ASSERT: the host thread must be joined below
        if (taken != size)
            break;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (calls < 100 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    done = true;
    host.join();
    EXPECT_GE(calls.load(), 100);
    EXPECT_EQ(slowCalls.load(), 0);
    EXPECT_NE(f.plug.getGraph().get(), first);
    float value = 0.f;
    f.plug.getParameter(3, value);
    EXPECT_FLOAT_EQ(value, 0.25f);
}

}  // namespace
