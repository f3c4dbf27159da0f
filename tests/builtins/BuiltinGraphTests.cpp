/*
 * Builds one graph with eleven built-in processors, writes it to a Boost text archive, reads it
 * back and checks that the copy renders exactly the same samples. A Circuit bundles the host info,
 * the graph and the position of the test signal, so original and copy can be driven with the same
 * input. The tester's delay must have reached the graph before the save, and 20 blocks run first,
 * so the archive holds a circuit in mid-use.
 */
#include <chrono>
#include <cmath>
#include <thread>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "ArchiveRig.h"
#include "processing/EndNode.h"
#include "processing/Graph.h"
#include "processing/GraphJanitor.h"
#include "processing/ModelFactory.h"
#include "processing/NOPNode.h"
#include "processing/ProcessAdapterNode.h"
#include "processing/StartNode.h"
#include "processing/concreteAdapter/DCTester.h"
#include "processing/concreteAdapter/OutputSwitch.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/parameter/Parameter.h"

namespace {

using corvane::test::ArchivedHost;
using kel::processing::ModelFactory;

constexpr int kBlock = 256;

// Saving and loading share this one list because Boost numbers registered classes in the order of
// registration: a type added, dropped or moved on one side only would make the class ids in the
// archive point at the wrong types.
template <class Archive>
void registerGraphTypes(Archive& ar)
{
    ar.template register_type<ArchivedHost>();
    ar.template register_type<processing::parameter::Parameter>();
    ar.template register_type<processing::NOPNode>();
    ar.template register_type<processing::ProcessAdapter::OutputNode>();
    ar.template register_type<processing::ProcessAdapter::InputNode>();
    ar.template register_type<processing::StartNode>();
    ar.template register_type<processing::EndNode>();
    ar.template register_type<processing::ProcessAdapterNode>();
    ModelFactory::instance().registerTypes(ar);
}

struct Circuit {
    std::shared_ptr<kel::processing::IHostInfo> host;
    std::shared_ptr<processing::Graph> graph;
    // Absolute index of the next input sample. It isn't archived, so a loaded circuit starts at 0
    // until the caller copies the value over.
    long long position = 0;

    // One block of a two-tone signal (by absolute sample position); returns both output channels.
    std::vector<float> run()
    {
        processing::Frames input;
        input.allocate(kBlock);
        for (int i = 0; i < kBlock; ++i) {
            const double t = static_cast<double>(position + i) / 44100.0;
            input.channel(0)[i] = static_cast<float>(0.4 * std::sin(2 * 3.14159265 * 441.0 * t));
            input.channel(1)[i] = static_cast<float>(0.3 * std::sin(2 * 3.14159265 * 97.0 * t));
        }
        position += kBlock;
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        // As the plug-in does: the graph's idle jobs may reorder it on the timer worker meanwhile.
        std::lock_guard<processing::GraphLock> lock(graph->getGraphLock());
        graph->pushInput(&input, kBlock, 0);
        graph->process(outputs, kBlock);
        // The right channel goes behind the left, so the result has 512 values: index 300 is right
        // sample 44.
        left.insert(left.end(), right.begin(), right.end());
        return left;
    }
};

// Creates the processor by its factory name and makes it a member of the graph, but leaves it
// unconnected; the caller wires it up through the returned pointer.
std::shared_ptr<processing::ProcessAdapter> add(processing::Graph& graph, const std::shared_ptr<kel::processing::IHostInfo>& host,
                                               const std::string& address)
{
    auto adapter = ModelFactory::instance().create("kel.processing." + address, host);
    graph.getJanitor()->addProcessAdapter(adapter);
    return adapter;
}

// Several branches run from start to end: a chain that contains the tester, a pair of step
// processors, and three processors that each stand alone. Only the chain contains the tester's
// delay, so the graph has to hold the other branches back to keep them aligned.
Circuit buildCircuit()
{
    Circuit circuit;
    circuit.host = std::make_shared<ArchivedHost>(44100.f, kBlock);
    circuit.graph = processing::Graph::create(circuit.host, 1, 1);
    processing::Graph& graph = *circuit.graph;
    auto start = graph.getStartNode();
    auto end = graph.getEndNode();
    auto inputSwitch = add(graph, circuit.host, "internal.InputSwitch");
    auto volume = add(graph, circuit.host, "internal.Volume");
    auto pan = add(graph, circuit.host, "internal.Pan");
    auto tester = add(graph, circuit.host, "internal-private.DCTester");
    auto outputSwitch = add(graph, circuit.host, "internal.OutputSwitch");
    auto inputStep = add(graph, circuit.host, "internal.InputStep(3, 0)");
    auto outputStep = add(graph, circuit.host, "internal.OutputStep");
    auto envelope = add(graph, circuit.host, "internal.ADSRTrigger");
    auto detector = add(graph, circuit.host, "internal.FrqDetector");
    auto tracker = add(graph, circuit.host, "internal.PeakTracker");
    // Joins without any connection, so it takes part in the save and load but not in the audio
    // path.
    add(graph, circuit.host, "internal.MidiProcessor");
    auto janitor = graph.getJanitor();
    janitor->connect(start, inputSwitch->getInputNode(0));
    janitor->connect(start, inputSwitch->getInputNode(1));
    janitor->connect(inputSwitch->getOutputNode(0), volume->getInputNode(0));
    janitor->connect(volume->getOutputNode(0), pan->getInputNode(0));
    janitor->connect(pan->getOutputNode(0), tester->getInputNode(0));
    janitor->connect(tester->getOutputNode(0), outputSwitch->getInputNode(0));
    janitor->connect(outputSwitch->getOutputNode(0), end);
    janitor->connect(outputSwitch->getOutputNode(1), end);
    for (int i = 0; i < 3; ++i)
        janitor->connect(start, inputStep->getInputNode(i));
    janitor->connect(inputStep->getOutputNode(0), outputStep->getInputNode(0));
    janitor->connect(outputStep->getOutputNode(0), end);
    janitor->connect(outputStep->getOutputNode(1), end);
    for (const auto& silent : {envelope, detector, tracker}) {
        janitor->connect(start, silent->getInputNode(0));
        janitor->connect(silent->getOutputNode(0), end);
    }
    janitor.reset();
    // Settings that make the blocks differ from defaults: a delay to compensate, a crossfade under way,
    // short steps, a quieter volume.
    std::dynamic_pointer_cast<processing::DCTester>(tester)->getParameter(0)->setValue(100.f / 32768.f);
    std::dynamic_pointer_cast<processing::OutputSwitch>(outputSwitch)->getSelector()->setValue(0.9f);
    std::dynamic_pointer_cast<processing::Volume>(volume)->getParameter(0)->setValue(0.6f);
    // The indices are 1, 6 and 11: the same setting for each of three steps, five parameters
    // apart.
    for (int i = 0; i < 3; ++i)
        std::dynamic_pointer_cast<processing::parameter::HasParameter>(inputStep)->getParameter(1 + 5 * i)->setValue(0.01f);
    return circuit;
}

std::string save(const Circuit& circuit)
{
    std::ostringstream text;
    boost::archive::text_oarchive ar(text);
    registerGraphTypes(ar);
    // The host goes first, and load() has to read in the same order. Boost tracks objects held by
    // shared_ptr, so one met again later in the archive is written as a reference, not as a second
    // copy.
    ar << circuit.host;
    ar << circuit.graph;
    return text.str();
}

Circuit load(const std::string& text)
{
    std::istringstream in(text);
    boost::archive::text_iarchive ar(in);
    registerGraphTypes(ar);
    Circuit circuit;
    ar >> circuit.host;
    ar >> circuit.graph;
    return circuit;
}

TEST(BuiltinGraph, EveryBuiltinProcessorSavedAndLoadedRendersTheSameBlocks)
{
    Circuit original = buildCircuit();
    // The tester's new delay reaches the graph's order through its idle handler.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // A setting of 100/32768 stands for 100 samples. This polls every 5 ms and gives up after 3
    // seconds, so a delay that never arrives fails the assertion below instead of hanging the
    // test.
    while (original.graph->getProcessDelay() != 100 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(original.graph->getProcessDelay(), 100);
    {
        std::lock_guard<processing::GraphLock> lock(original.graph->getGraphLock());
        ASSERT_FALSE(original.graph->hasCycle());
    }
    for (int b = 0; b < 20; ++b)
        original.run();
    Circuit loaded = load(save(original));
    loaded.position = original.position;
    EXPECT_EQ(loaded.graph->getProcessDelay(), original.graph->getProcessDelay());
    EXPECT_EQ(loaded.graph->getProcessDelay(), 100);
    // The loaded volume ramps up from silence over 5 ms (221 samples) and the tester's line starts
    // empty (100 samples): after these two blocks both circuits must agree sample for sample.
    for (int b = 0; b < 2; ++b) {
        // Two blocks are 512 samples, more than the 221 of the ramp and the 100 of the delay line
        // together. Both circuits run so that their positions stay equal.
        original.run();
        loaded.run();
    }
    bool anySound = false;
    for (int b = 0; b < 150; ++b) {
        const auto expected = original.run();
        const auto actual = loaded.run();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(actual[i], expected[i]) << "block " << b << " sample " << i;
            // Two silent circuits would also compare equal, so at least one non-zero sample is
            // required in the end.
            anySound = anySound || expected[i] != 0.f;
        }
    }
    EXPECT_TRUE(anySound);
}

}  // namespace
