// Built-in processors inside a real processing graph, and the graph's delay reaching the host
// through the plug-in object.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "graph/GraphTestSupport.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/concreteAdapter/DCTester.h"
#include "processing/concreteAdapter/MidiProcessor.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/graph/Graph.h"
#include "processing/graph/GraphJanitor.h"
#include "processing/parameter/Parameter.h"
#include "support/FakeHostInfo.h"
#include "vardun/dsp/DefaultMidiEvents.h"
#include "vst2/FakeHost.h"
#include "vst2/ProbePlug.h"

namespace {

using corvane::test::eventually;
using corvane::test::FakeHostInfo;
using processing::DCTester;
using processing::Graph;

/// Collects the graph's delay notices (sent on the timer worker).
struct DelayNotices {
    // The handler captures this, so the object must stay at its address while connected. The
    // connection is declared last and therefore destroyed first, which disconnects the handler
    // before the list and the mutex go away.
    explicit DelayNotices(Graph& graph)
    {
        connection = graph.addEventListener([this](void*, const processing::GraphDelayChanged& event) {
            std::lock_guard lock(mutex);
            delays.push_back(event.processDelay);
        });
    }
    // Returns a copy taken under the lock, since the worker may append while the test thread
    // reads.
    std::vector<int> get()
    {
        std::lock_guard lock(mutex);
        return delays;
    }
    std::mutex mutex;
    std::vector<int> delays;
    boost::signals2::scoped_connection connection;
};

// The delay parameter is connected in a separate step after construction. The tests then count on
// a value v giving v * 32768 samples: 0.5 is 16384 and 0.25 is 8192.
std::shared_ptr<DCTester> makeTester(const std::shared_ptr<kel::processing::IHostInfo>& host)
{
    auto tester = processing::makeObject<DCTester>(host);
    tester->connectDelayParameter();
    return tester;
}

/// Runs an impulse (1 on both channels at sample 0) through the graph and returns output 0's left
/// channel over `length` samples.
std::vector<float> impulseThrough(Graph& graph, int block, int length)
{
    processing::Frames input;
    input.allocate(block);
    std::vector<float> left(static_cast<std::size_t>(block)), right(static_cast<std::size_t>(block)), result;
    float* outputs[] = {left.data(), right.data()};
    // Works in whole blocks, so a length of 100 with blocks of 64 returns 128 samples. The graph
    // keeps its state between calls: a later call carries on where the last one stopped.
    for (int done = 0; done < length; done += block) {
        // The input is reused for each block; without the clear the impulse could come back at
        // later block starts.
        input.clear(block);
        if (done == 0)
            input.channel(0)[0] = input.channel(1)[0] = 1.f;
        graph.pushInput(&input, block, 0);
        graph.process(outputs, block);
        EXPECT_EQ(left, right);
        result.insert(result.end(), left.begin(), left.end());
    }
    return result;
}

TEST(BuiltinsInGraph, TheDCTestersDelayReachesTheOutputAndTheGraph)
{
    auto host = std::make_shared<FakeHostInfo>(48000.f, 64);
    auto graph = Graph::create(host, 1, 1);
    DelayNotices notices(*graph);
    auto tester = makeTester(host);
    {
        auto janitor = graph->getJanitor();
        janitor->addProcessAdapter(tester);
        janitor->connect(graph->getStartNode(), tester->getInputNode(0));
        janitor->connect(tester->getOutputNode(0), graph->getEndNode());
    }
    int events = 0;
    auto counting = tester->addPropertyListener([&](void*, const vardun::com::events::PropertyChanged& e) {
        events += e.getName() == "process delay" ? 1 : 0;
    });
    // The tester reports the change before setValue returns, so the count is checked at once,
    // while the graph picks it up later and has to be waited for.
    tester->getParameter(0)->setValue(0.5f);
    EXPECT_EQ(events, 1);
    ASSERT_TRUE(eventually([&] { return graph->getProcessDelay() == 16384; }));
    // The notice may come later than the new delay value, so it gets a wait of its own.
    ASSERT_TRUE(eventually([&] { return !notices.get().empty() && notices.get().back() == 16384; }));
    EXPECT_EQ(notices.get().size(), 1u);

    // 16640 samples are 260 blocks, and the impulse is expected as the first sample of block 256,
    // counted from 0.
    const auto out = impulseThrough(*graph, 64, 16384 + 256);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i == 16384 ? 1.f : 0.f) << i;
}

TEST(BuiltinsInGraph, APathBesideTheDCTesterArrivesAlignedWithIt)
{
    auto host = std::make_shared<FakeHostInfo>(48000.f, 64);
    auto graph = Graph::create(host, 1, 1);
    auto tester = makeTester(host);
    tester->getParameter(0)->setValue(0.5f);  // before it joins: the graph reads it when ordering
    {
        auto janitor = graph->getJanitor();
        janitor->addProcessAdapter(tester);
        janitor->connect(graph->getStartNode(), tester->getInputNode(0));
        janitor->connect(tester->getOutputNode(0), graph->getEndNode());
        // This path has no delay of its own. Held back by 16384 samples, its impulse adds to the
        // tester's and gives 2; otherwise a 1 would appear at sample 0 and another at 16384.
        janitor->connect(graph->getStartNode(), graph->getEndNode());
    }
    EXPECT_EQ(graph->getProcessDelay(), 16384);
    const auto out = impulseThrough(*graph, 64, 16384 + 256);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i == 16384 ? 2.f : 0.f) << i;
}

TEST(BuiltinsInGraph, AVolumeInTheGraphFollowsItsParameter)
{
    auto host = std::make_shared<FakeHostInfo>(48000.f, 64);
    auto graph = Graph::create(host, 1, 1);
    auto volume = processing::makeObject<processing::Volume>(host, 1.f);
    volume->connectVolumeParameter();
    {
        auto janitor = graph->getJanitor();
        janitor->addProcessAdapter(volume);
        janitor->connect(graph->getStartNode(), volume->getInputNode(0));
        janitor->connect(volume->getOutputNode(0), graph->getEndNode());
    }
    volume->getParameter(0)->setValue(0.f);
    // Each call puts its impulse at its own sample 0 and so probes the gain at that moment: after
    // 0, 64 and 576 samples. The ramp lasts 240 samples, so the second reading is 1 - 64/240,
    // about 0.733.
    EXPECT_EQ(impulseThrough(*graph, 64, 64)[0], 1.f);  // the ramp starts at the gain in use
    EXPECT_FLOAT_EQ(impulseThrough(*graph, 64, 512)[0], 1.f - 64.f / 240.f);  // 64 samples into the ramp
    EXPECT_EQ(impulseThrough(*graph, 64, 64)[0], 0.f);                        // the 240 samples are over
}

// A MIDI member without audio that sends what the test gives it and counts what it receives.
class MidiSender : public processing::ProcessAdapter, public processing::MidiEventProcessor {
public:
    explicit MidiSender(const std::shared_ptr<kel::processing::IHostInfo>& host) : ProcessAdapter(host, 0, 0) {}
    void process(int) override {}
    void handleMidiEvents(const std::shared_ptr<vardun::dsp::IMidiEvents>&) override { ++received; }
    int received = 0;
};

// Status bytes 0xB0 to 0xBF are MIDI control changes with the channel in the low four bits; both
// data bytes range from 0 to 127.
std::shared_ptr<vardun::dsp::DefaultMidiEvents> controlChange(std::uint8_t status, std::uint8_t controller, std::uint8_t value)
{
    auto list = vardun::dsp::DefaultMidiEvents::create();
    const std::uint8_t bytes[] = {status, controller, value};
    list->add(bytes, 3, 0);
    return list;
}

TEST(BuiltinsInGraph, TheMidiReceiverHearsTheHostAndOtherMembers)
{
    auto host = std::make_shared<FakeHostInfo>(48000.f, 64);
    auto graph = Graph::create(host, 1, 1);
    auto receiver = processing::makeObject<processing::MidiProcessor>(host);
    auto sender = processing::makeObject<MidiSender>(host);
    {
        auto janitor = graph->getJanitor();
        janitor->addProcessAdapter(receiver);
        janitor->addProcessAdapter(sender);
    }
    graph->dispatchHostMidiEvents(controlChange(0xB0, 7, 127));
    // Controller 7 shows up in parameter 8 and controller 1 below in parameter 2, so the index is
    // the controller number plus one. Values are divided by 127.
    EXPECT_EQ(receiver->getParameter(8)->getValue(), 1.f);
    EXPECT_EQ(sender->received, 1);

    sender->sendMidiEvents(controlChange(0xB2, 1, 0x40));
    EXPECT_FLOAT_EQ(receiver->getParameter(2)->getValue(), 64.f / 127.f);
    EXPECT_EQ(sender->received, 1);  // not back to itself
    sender->getSendMidiParameter()->setValue(0.f);
    // If this got through, the parameter would become 127/127 = 1; staying at 64/127 shows that
    // the setting of 0 stops sending.
    sender->sendMidiEvents(controlChange(0xB2, 1, 0x7F));
    EXPECT_FLOAT_EQ(receiver->getParameter(2)->getValue(), 64.f / 127.f);
}

using Effect = corvane::test::ProbeWrapper<2, 0, 0x5F6B6444, kel::processing::CorvanePlug>;

TEST(BuiltinsInGraph, TheHostIsToldTheDelayOfADCTesterInTheCircuit)
{
    corvane::test::FakeHost fakeHost;
    Effect plug(corvane::test::FakeHost::callback());
    plug.setEffect(&plug);
    plug.setAudioMaster(corvane::test::FakeHost::callback());
    auto* record = plug.getAeffect();
    // Drives the effect through its dispatcher, as a host would; VST 2 passes the sample rate in
    // the float argument and the block size in the integer one.
    record->dispatcher(record, platform::vst2::effOpen, 0, 0, nullptr, 0);
    record->dispatcher(record, platform::vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    record->dispatcher(record, platform::vst2::effSetBlockSize, 0, 64, nullptr, 0);
    const auto& graph = plug.getGraph();
    ASSERT_TRUE(graph);
    // Connected after the plug-in object's own listener, so it runs after the host was told.
    DelayNotices notices(*graph);
    auto tester = makeTester(plug.getHostInfo());
    tester->getParameter(0)->setValue(0.25f);
    {
        auto janitor = graph->getJanitor();
        janitor->addProcessAdapter(tester);
        janitor->connect(graph->getStartNode(), tester->getInputNode(0));
        janitor->connect(tester->getOutputNode(0), graph->getEndNode());
    }
    // Once 8192 shows up here, the host's record can be read without another wait.
    ASSERT_TRUE(eventually([&] { return !notices.get().empty() && notices.get().back() == 8192; }));
    EXPECT_EQ(record->initialDelay, 8192);
    EXPECT_GE(fakeHost.count(platform::vst2::audioMasterIOChanged), 1);
}

}  // namespace
