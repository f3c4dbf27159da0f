/*
 * Checks ModelController against a real Graph: creating and removing processors and parameters,
 * connecting nodes, adapter caching, listener order and batched edits. The fixture makes a graph
 * with one input and one output and binds it to the controller before each test. Tests act through
 * the controller, then look for the effect in the graph's owned objects, edges or processing
 * order, or in the object an adapter wraps. The factory the controller creates from is shared by
 * the whole process, so the extra kinds are filed once during static initialisation.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "processing/graph/Graph.h"
#include "processing/graph/GraphJanitor.h"
#include "processing/model/ModelController.h"
#include "processing/model/ModelFactory.h"
#include "processing/model/NodeAdapter.h"
#include "processing/model/NodeConnection.h"
#include "processing/model/ParameterAdapter.h"
#include "processing/model/ParameterConnection.h"
#include "processing/model/ProcessorAdapter.h"
#include "processing/parameter/Parameter.h"
#include "support/DelayAdapter.h"
#include "support/FakeHostInfo.h"

namespace {

using namespace kel::processing;
using corvane::test::DelayAdapter;
using corvane::test::FakeHostInfo;

const std::string kVolume = "kel.processing.internal.Volume";
const std::string kOutputSwitch3 = "kel.processing.internal.OutputSwitch(1, 3)";

// Kinds that only tests file: a creator without a result and a processor without outputs.
const bool s_testKinds = [] {
    auto& factory = ModelFactory::instance();
    // Names are filed without the leading "kel.processing." that addresses carry: this kind is
    // asked for as kel.processing.modeltest.Nothing.
    factory.registerCreator("modeltest.Nothing", ModelFactory::Creator([](auto) { return ModelFactory::Product(); }));
    factory.registerCreator("modeltest.NoOutputs", ModelFactory::Creator([](std::shared_ptr<IHostInfo> host) {
                                return ModelFactory::Product(DelayAdapter::create(host, 1, 0));
                            }));
    return true;
}();

class ModelControllerTest : public ::testing::Test {
protected:
    void SetUp() override { controller->setGraph(graph); }

    std::size_t ownedCount() const { return graph->getOwnedObjects().size(); }
    // Direction counts: an edge matches when its source vertex holds from and its target vertex
    // holds to. Processors are compared by pointer, and the scan walks the edge list because
    // callers have node objects, not vertex descriptors.
    bool hasEdge(const std::shared_ptr<processing::ProcessorNode>& from,
                 const std::shared_ptr<processing::ProcessorNode>& to) const
    {
        const auto& g = graph->getNodeGraph();
        for (auto [it, end] = boost::edges(g); it != end; ++it)
            if (boost::get(processing::bgl::processor_node_t(), g, boost::source(*it, g)) == from &&
                boost::get(processing::bgl::processor_node_t(), g, boost::target(*it, g)) == to)
                return true;
        return false;
    }

    // Declaration order matters: graph is built from host, and members are initialised from top to
    // bottom.
    std::shared_ptr<FakeHostInfo> host = std::make_shared<FakeHostInfo>();
    std::shared_ptr<processing::Graph> graph = processing::Graph::create(host, 1, 1);
    std::shared_ptr<ModelController> controller = ModelController::create();
};

TEST_F(ModelControllerTest, volumeConnectedToTheOutputFeedsTheEndNode)
{
    // Passing true also wires output 0 to the graph's end node, which the edge check below
    // confirms.
    auto processor = std::dynamic_pointer_cast<ProcessorAdapter>(controller->createProcessor(kVolume, true));
    ASSERT_NE(processor, nullptr);
    EXPECT_TRUE(graph->isOwned(processor->getProcessor().get()));
    EXPECT_TRUE(hasEdge(processor->getProcessor()->getOutputNode(0), graph->getEndNode()));
    EXPECT_FALSE(processor->isPlugin());
}

TEST_F(ModelControllerTest, failedCreationsLeaveTheGraphAsItWas)
{
    const auto before = ownedCount();
    struct Case {
        std::string address;
        std::string message;
    };
    // NoOutputs is the telling case: its creator succeeds and the failure comes from the missing
    // output to connect, so whatever the graph took on by then must be let go again for the owned
    // count to match.
    for (const Case& c : {Case{"kel.processing.internal.Nope", "creating kel.processing.internal.Nope failed: "},
                          Case{"no address at all", "creating no address at all failed: "},
                          Case{"kel.processing.modeltest.NoOutputs", "creating kel.processing.modeltest.NoOutputs failed: "}}) {
        try {
            controller->createProcessor(c.address, true);
            ADD_FAILURE() << c.address << " was created";
        } catch (const std::runtime_error& e) {
            // rfind with position 0 can match at index 0 alone, which makes this a prefix test;
            // the reason after the colon is left open.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
        EXPECT_EQ(ownedCount(), before) << c.address;
    }
    // A creator that yields an empty product gives null instead of an exception, and nothing stays
    // owned.
    EXPECT_EQ(controller->createProcessor("kel.processing.modeltest.Nothing", false), nullptr);
    EXPECT_EQ(ownedCount(), before);
    // Without the output connection the processor without outputs is fine.
    EXPECT_NE(controller->createProcessor("kel.processing.modeltest.NoOutputs", false), nullptr);
}

TEST_F(ModelControllerTest, withoutAGraphOperationsRefuse)
{
    // Before setGraph, creation and lookup answer null, the counts answer zero and removal answers
    // false; none of them raises.
    auto unbound = ModelController::create();
    EXPECT_EQ(unbound->createProcessor(kVolume, true), nullptr);
    EXPECT_EQ(unbound->getEntry(0), nullptr);
    EXPECT_EQ(unbound->getNumEntries(), 0);
    EXPECT_EQ(unbound->getNumExits(), 0);
    EXPECT_FALSE(unbound->removeProcessor(nullptr));
}

TEST_F(ModelControllerTest, hostParametersAreCachedAndNeverRemoved)
{
    EXPECT_EQ(controller->getNumHostParameters(), 512);
    // Valid indices run from 0 to 511. Index 512 answers null, unlike getEntry, which throws past
    // its end.
    auto last = controller->getHostParameter(511);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->isHostParameter());
    EXPECT_EQ(controller->getHostParameter(512), nullptr);
    auto first = controller->getHostParameter(0);
    EXPECT_EQ(controller->getHostParameter(0), first);
    // True here means the request is accepted; the parameter stays, as the next lookup returns the
    // same adapter.
    EXPECT_TRUE(controller->removeParameter(first));
    EXPECT_EQ(controller->getHostParameter(0), first);
    EXPECT_EQ(std::dynamic_pointer_cast<ParameterAdapter>(first)->getParameter(), graph->getHostParameter(0));
}

TEST_F(ModelControllerTest, freeParametersAreOwnedByTheGraphUntilRemoved)
{
    auto a = std::dynamic_pointer_cast<ParameterAdapter>(controller->createParameter());
    auto b = std::dynamic_pointer_cast<ParameterAdapter>(controller->createParameter());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->getParameter(), b->getParameter());
    EXPECT_TRUE(graph->isOwned(a->getParameter().get()));
    // The first removal ends the graph's ownership, so the second has nothing to release and
    // answers false. The adapter still holds its parameter, which is why a->getParameter() works
    // in the ownership check afterwards.
    EXPECT_TRUE(controller->removeParameter(a));
    EXPECT_FALSE(controller->removeParameter(a));
    EXPECT_FALSE(graph->isOwned(a->getParameter().get()));
    EXPECT_TRUE(graph->isOwned(b->getParameter().get()));
}

TEST_F(ModelControllerTest, nodeConnectionsAndRemovalAnswerOnceEach)
{
    auto volume = controller->createProcessor(kVolume, false);
    auto connection = controller->connectNodes(volume->getOutput(0), controller->getExit(0));
    ASSERT_NE(connection, nullptr);
    // The same two nodes can't be joined twice: the repeat gives null, and the first connection
    // stays valid for the removal below.
    EXPECT_EQ(controller->connectNodes(volume->getOutput(0), controller->getExit(0)), nullptr);
    EXPECT_TRUE(controller->removeConnection(connection));
    EXPECT_FALSE(controller->removeConnection(connection));

    auto parameterConnection = controller->connectParameters(controller->createParameter(), controller->createParameter());
    // removeConnection covers edges between nodes; a connection between parameters is answered
    // with false.
    EXPECT_FALSE(controller->removeConnection(parameterConnection));

    EXPECT_TRUE(controller->removeProcessor(volume));
    EXPECT_FALSE(controller->removeProcessor(volume));
    EXPECT_TRUE(volume->remove(controller) == false);  // already gone: the controller says no
}

TEST_F(ModelControllerTest, entriesAndExitsAreCachedPerGraph)
{
    auto entry = std::dynamic_pointer_cast<NodeAdapter>(controller->getEntry(0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getNode(), graph->getStartNode());
    EXPECT_EQ(controller->getEntry(0), entry);
    EXPECT_EQ(std::dynamic_pointer_cast<NodeAdapter>(controller->getExit(0))->getNode(), graph->getEndNode());
    EXPECT_EQ(controller->getNumEntries(), 1);
    // The graph has one input, so index 1 is past the end.
    EXPECT_THROW(controller->getEntry(1), std::exception);

    // Another graph: scripts must reach its nodes, not the old graph's.
    auto second = processing::Graph::create(host, 2, 1);
    // Binding a different graph has to drop the cached adapters, or entry 0 would still wrap the
    // first graph's start node. Entry 1 threw before and exists now, since the second graph has
    // two inputs.
    controller->setGraph(second);
    EXPECT_EQ(std::dynamic_pointer_cast<NodeAdapter>(controller->getEntry(0))->getNode(), second->getStartNode());
    EXPECT_NE(controller->getEntry(1), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<ParameterAdapter>(controller->getHostParameter(0))->getParameter(),
              second->getHostParameter(0));
    // The same graph again keeps every cache.
    auto kept = controller->getEntry(0);
    controller->setGraph(second);
    EXPECT_EQ(controller->getEntry(0), kept);
}

TEST_F(ModelControllerTest, outputsGrowWhereTheProcessorAllowsIt)
{
    auto outputSwitch = controller->createProcessor(kOutputSwitch3, false);
    ASSERT_NE(outputSwitch, nullptr);
    ASSERT_EQ(outputSwitch->getNumOutputs(), 3);
    EXPECT_TRUE(outputSwitch->hasVariableOutputs());
    std::shared_ptr<IProcessor> changed;
    outputSwitch->addIOChangedListener([&](void*, const IProcessor::IOChangedEvent& e) { changed = e.processor; });
    auto first = outputSwitch->getOutput(0);  // the list holds one adapter so far
    // Three outputs exist but one adapter is cached, so the new adapter belongs at index 3 and not
    // at the next free place, index 1. Output 0 must keep its adapter, because callers may hold
    // it.
    auto added = std::dynamic_pointer_cast<NodeAdapter>(controller->addOutput(outputSwitch));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(changed, outputSwitch);
    EXPECT_EQ(outputSwitch->getNumOutputs(), 4);
    EXPECT_EQ(outputSwitch->getOutput(3), added);
    EXPECT_EQ(outputSwitch->getOutput(0), first);
    EXPECT_TRUE(graph->isOwned(added->getNode().get()));

    auto volume = controller->createProcessor(kVolume, false);
    changed.reset();
    // Volume's inputs and outputs are fixed, so both requests answer null rather than raise.
    EXPECT_EQ(controller->addInput(volume), nullptr);
    EXPECT_EQ(controller->addOutput(volume), nullptr);
}

TEST_F(ModelControllerTest, anIndexPastTheEndRaisesAndLeavesTheListAlone)
{
    auto volume = std::dynamic_pointer_cast<ProcessorAdapter>(controller->createProcessor(kVolume, false));
    auto input = volume->getInput(0);
    EXPECT_THROW(volume->getInput(5), std::exception);
    // Volume has one output, so index 1 is the first invalid one. A failed lookup must not disturb
    // adapters handed out earlier.
    EXPECT_THROW(volume->getOutput(1), std::exception);
    EXPECT_EQ(volume->getInput(0), input);
}

TEST_F(ModelControllerTest, processorAdapterFilesParametersByGroupAndKeepsNamesAsGiven)
{
    auto volume = controller->createProcessor(kVolume, false);
    std::set<std::string> groups;
    volume->getParameterGroups(groups);
    // Volume files its parameters under the group ".", so the wildcard "*" and the group name give
    // the same list in the same order.
    EXPECT_EQ(groups, std::set<std::string>{"."});
    ModelObject::ParameterList all;
    volume->getParameters("*", all);
    ModelObject::ParameterList own;
    volume->getParameters(".", own);
    EXPECT_EQ(all, own);
    EXPECT_FALSE(all.empty());
    volume->setName("  loud  ");
    EXPECT_EQ(volume->getName(), "  loud  ");

    // Every node and parameter adapter is asked, then the processor's own listeners.
    int asked = 0;
    // Returning false vetoes the removal. The veto ends the round before the processor's own
    // listener is reached, so ownAsked stays false.
    all.front()->addRemoveListener([&](auto) { ++asked; return false; });
    bool ownAsked = false;
    volume->addRemoveListener([&](auto) { ownAsked = true; return true; });
    // Asks for an input first so that a node adapter takes part too; it has no listener and raises
    // no objection.
    volume->getInput(0);
    EXPECT_FALSE(volume->notifyRemove());
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(ownAsked);
}

TEST_F(ModelControllerTest, aRemovedProcessorTellsItsNodesParametersAndItselfOnceTheGraphLetItGo)
{
    auto volume = controller->createProcessor(kVolume, false);
    auto adapter = std::dynamic_pointer_cast<ProcessorAdapter>(volume);
    ASSERT_NE(adapter, nullptr);
    ModelObject::ParameterList parameters;
    volume->getParameters("*", parameters);
    ASSERT_FALSE(parameters.empty());
    std::vector<std::shared_ptr<ModelObject>> told;
    bool heldWhenTold = false;
    const auto listen = [&](const std::shared_ptr<ModelObject>& object) {
        // The listeners refer to the test's own locals, which outlive both removals below.
        // Ownership is sampled while a listener runs, and the "or" keeps one early call on record
        // even if later calls come after the release.
        object->addRemovedListener([&](std::shared_ptr<ModelObject> removed) {
            told.push_back(removed);
            heldWhenTold = heldWhenTold || graph->isOwned(adapter->getProcessor().get());
        });
    };
    // Building the list also makes the two node adapters before the removal. Its order is the
    // order of notification: input, output, parameter, then the processor. Just the first
    // parameter is listened to, so others would not appear in told.
    const std::vector<std::shared_ptr<ModelObject>> expected{volume->getInput(0), volume->getOutput(0),
                                                             parameters.front(), volume};
    for (const auto& object : expected)
        listen(object);
    ASSERT_TRUE(volume->remove(controller));
    EXPECT_EQ(told, expected);
    EXPECT_FALSE(heldWhenTold) << "a listener heard of the removal while the graph still owned the processor";
    // Gone already: the graph refuses a second removal, and nobody hears of it.
    told.clear();
    EXPECT_FALSE(volume->remove(controller));
    EXPECT_TRUE(told.empty());
}

TEST_F(ModelControllerTest, operatorNamesAreAppendedInTheirOrder)
{
    // The prefilled entries show that names go behind what the vector holds; the operators come in
    // a fixed order, not an alphabetical one.
    std::vector<std::string> names{"a", "b"};
    controller->getOperatorNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "Inverse Operator", "LOG Operator", "EXP Operator",
                                               "Offset Operator", "Multiplier Operator", "MinMax Operator"}));
    auto volume = controller->createProcessor(kVolume, false);
    auto nodeConnection = controller->connectNodes(volume->getOutput(0), controller->getExit(0));
    // Neither a connection between nodes nor a null connection makes addOperator raise.
    EXPECT_NO_THROW(controller->addOperator(nodeConnection, "EXP Operator"));
    EXPECT_NO_THROW(controller->addOperator(nullptr, "EXP Operator"));
}

TEST_F(ModelControllerTest, graphDelayAndHostInformation)
{
    EXPECT_EQ(controller->getGraphDelay(), 0);
    EXPECT_EQ(controller->getHostInfo(), host);
    controller->updateGraph();
    // Drops the last owning reference. Controller and graph don't keep the host alive, so
    // getHostInfo turns null.
    host.reset();
    EXPECT_EQ(controller->getHostInfo(), nullptr);
}

TEST_F(ModelControllerTest, aBatchJoinsEveryEditInOneTransactionOrderedWhenItEnds)
{
    const auto orderBefore = graph->getProcessingOrder();
    std::vector<std::shared_ptr<IProcessor>> chain;
    {
        // The batch lives until the end of the inner scope. Its destruction releases the graph
        // lock and brings the processing order up to date, so checks against the old order sit
        // inside the braces and those for the new one after them.
        auto batch = controller->beginBatch();
        ASSERT_NE(batch, nullptr);
        EXPECT_TRUE(graph->getGraphLock().isLocked());
        // The last Volume alone (i == 19) is wired to the output, which makes one chain from the
        // entry to the end node.
        for (int i = 0; i < 20; ++i)
            chain.push_back(controller->createProcessor(kVolume, i == 19));
        EXPECT_NE(controller->connectNodes(controller->getEntry(0), chain.front()->getInput(0)), nullptr);
        for (int i = 0; i + 1 < 20; ++i)
            EXPECT_NE(controller->connectNodes(chain[i]->getOutput(0), chain[i + 1]->getInput(0)), nullptr);
        // A connection back along the chain is refused at once, inside the batch.
        EXPECT_EQ(controller->connectNodes(chain[19]->getOutput(0), chain[3]->getInput(0)), nullptr);
        EXPECT_TRUE(graph->getGraphLock().isLocked());  // the controller's own transactions joined the batch
        EXPECT_EQ(graph->getProcessingOrder(), orderBefore);
    }
    EXPECT_FALSE(graph->getGraphLock().isLocked());
    EXPECT_EQ(graph->getProcessingOrder().size(), 20u * 3u + 1u);  // every Volume's three nodes, then the end

    // Without a graph there is nothing to lock or order, so no batch is handed out.
    auto bare = ModelController::create();
    EXPECT_EQ(bare->beginBatch(), nullptr);
}

}  // namespace
