/*
 * Builds small graphs and checks their shape and bookkeeping: vertex positions, edges, processing
 * order, delays, ownership and host settings. The add and connect calls of GraphFixture take a
 * janitor for one statement, so unless the test already holds one, the transaction ends there and
 * order and delays are current on the next line. Tests that hold a janitor see the new order only
 * after releasing it. Edits report a refusal by returning 1, while taking an object that belongs
 * to another graph throws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/qebError/QEBError.h"
#include "graph/GraphTestSupport.h"
#include "processing/graph/GraphOrderVisitor.h"
#include "processing/node/ProcessAdapterNode.h"
#include "processing/parameter/Parameter.h"
#include "support/DelayAdapter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

using namespace corvane::test;
using processing::Graph;
using processing::ProcessorNode;

std::vector<std::string> orderNames(const Graph& graph)
{
    std::vector<std::string> names;
    for (const auto* node : graph.getProcessingOrder())
        names.push_back(node->getName());
    return names;
}

// Vertex descriptors are plain positions here, so an edge reads as two numbers: {1, 2} runs from
// the end node to the terminator.
std::vector<std::pair<int, int>> edgeList(const Graph& graph)
{
    std::vector<std::pair<int, int>> edges;
    const auto& g = graph.getNodeGraph();
    for (auto [it, end] = boost::edges(g); it != end; ++it)
        edges.emplace_back(static_cast<int>(boost::source(*it, g)), static_cast<int>(boost::target(*it, g)));
    return edges;
}

// Removing a vertex moves the later ones to lower positions, so each node's stored index has to be
// renumbered with them.
void expectIndicesArePositions(const Graph& graph)
{
    const auto& g = graph.getNodeGraph();
    for (auto [it, end] = boost::vertices(g); it != end; ++it)
        EXPECT_EQ(boost::get(processing::bgl::processor_node_t(), g, *it)->getVertexIndex(), static_cast<int>(*it));
}

TEST(GraphConstruction, oneInputAndFourOutputs)
{
    GraphFixture f(1, 4);
    const Graph& g = *f.graph;
    EXPECT_EQ(boost::num_vertices(g.getNodeGraph()), 6u);
    // The terminator takes vertex 2 before the further outputs are added, which puts those at 3 to
    // 5. Every output has its edge to the terminator from the start.
    EXPECT_EQ(edgeList(g), (std::vector<std::pair<int, int>>{{1, 2}, {3, 2}, {4, 2}, {5, 2}}));
    // An output without inputs is not active, so there is nothing to run even though its edge to
    // the terminator exists.
    EXPECT_TRUE(g.getProcessingOrder().empty());
    EXPECT_FALSE(g.getTerminatorNode()->isActive());
    EXPECT_TRUE(g.getStartNode()->isActive());
    EXPECT_EQ(g.getTerminatorNode()->getName(), "terminator");
    EXPECT_EQ(g.getTerminatorNode()->getVertexIndex(), 2);
    EXPECT_EQ(g.getInputNode(0), g.getStartNode());
    EXPECT_EQ(g.getOutputNode(0), g.getEndNode());
    EXPECT_EQ(g.getOutputNode(3)->getVertexIndex(), 5);
    EXPECT_EQ(g.getOutputNode(4), nullptr);
    EXPECT_TRUE(g.isOutputNode(g.getOutputNode(3).get()));
    EXPECT_FALSE(g.isInputNode(g.getOutputNode(3).get()));
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_FALSE(g.getOutputNode(i)->isActive()) << i;
    EXPECT_EQ(g.getProcessDelay(), 0);
}

TEST(GraphConstruction, twoInputsAndOneOutput)
{
    GraphFixture f(2, 1);
    const Graph& g = *f.graph;
    ASSERT_EQ(boost::num_vertices(g.getNodeGraph()), 4u);
    // A second input lands behind the terminator, at vertex 3, and unlike a further output it gets
    // no edge of its own.
    EXPECT_EQ(edgeList(g), (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(g.getInputNode(1)->getName(), "startNode");
    EXPECT_EQ(g.getInputNode(1)->getVertexIndex(), 3);
    EXPECT_TRUE(g.getInputNode(1)->isActive());
    EXPECT_TRUE(g.isInputNode(g.getInputNode(1).get()));
}

TEST(GraphConstruction, hostParametersAreOwnedAndNamedFromOne)
{
    GraphFixture f;
    const Graph& g = *f.graph;
    ASSERT_EQ(g.getNumHostParameters(), 512u);
    // The index counts from 0 and the name from 1, so index 511 is "host par. 512" and index 512
    // is already past the end and gives null.
    EXPECT_EQ(g.getHostParameter(0)->getName(), "host par. 1");
    EXPECT_EQ(g.getHostParameter(511)->getName(), "host par. 512");
    EXPECT_EQ(g.getHostParameter(512), nullptr);
    for (unsigned i = 0; i < 512; ++i) {
        // Ownership is recorded on both sides: the parameter knows that it has an owner, and the
        // graph knows that the owner is itself.
        EXPECT_TRUE(g.getHostParameter(i)->isOwned());
        EXPECT_TRUE(g.isOwned(g.getHostParameter(i).get()));
    }
}

TEST(GraphOrder, twoBranchesInEdgeOrder)
{
    GraphFixture f;
    auto a = f.add("A");
    auto b = f.add("B");
    auto d = f.add("D");
    auto gen = f.add("G");
    auto& g = *f.graph;
    EXPECT_EQ(f.connect(g.getStartNode(), a), 0);
    EXPECT_EQ(f.connect(g.getStartNode(), b), 0);
    EXPECT_EQ(f.connect(a, g.getEndNode()), 0);
    EXPECT_EQ(f.connect(b, g.getEndNode()), 0);
    EXPECT_EQ(f.connect(g.getStartNode(), d), 0);  // feeds no output
    EXPECT_EQ(f.connect(gen, g.getEndNode()), 0);  // a generator: nothing feeds it

    // Nodes stand in the order in which their edges into the end node were made, and the end node
    // follows its inputs. D leads to no output and is left out; the start node is active but not
    // listed.
    EXPECT_EQ(orderNames(g), (std::vector<std::string>{"A", "B", "G", "endNode"}));
    EXPECT_EQ(g.getStartNode()->getConsumerCount(), 2);  // A and B, not D
    EXPECT_FALSE(d->isActive());
    EXPECT_TRUE(gen->isActive());
    EXPECT_TRUE(gen->getActiveInputs().empty());
    EXPECT_EQ(g.getEndNode()->getActiveInputs(), (std::vector<ProcessorNode*>{a.get(), b.get(), gen.get()}));
    EXPECT_TRUE(g.getTerminatorNode()->isActive());
    EXPECT_TRUE(g.getTerminatorNode()->getActiveInputs().size() == 1u);
}

TEST(GraphOrder, delaysAddAlongAPathAndTakeTheLargestInput)
{
    GraphFixture f;
    auto& g = *f.graph;
    auto a = f.add("A", 64);
    auto b = f.add("B", 0);
    f.connect(g.getStartNode(), a);
    f.connect(a, g.getEndNode());
    EXPECT_EQ(a->getDelay(), 64);
    EXPECT_EQ(g.getEndNode()->getDelay(), 64);
    EXPECT_EQ(g.getProcessDelay(), 64);
    f.connect(g.getStartNode(), b);
    f.connect(b, g.getEndNode());
    // A arrives with 64 and B with 0, and the largest counts: the faster branch added last must
    // not lower the delay.
    EXPECT_EQ(g.getEndNode()->getDelay(), 64);
    EXPECT_EQ(g.getEndNode()->getDCStream().getDelay(), 64);

    // A node with a latency of its own after several inputs lags by the slowest input plus its own.
    auto s10 = f.add("s10", 10);
    auto s20 = f.add("s20", 20);
    auto e = f.add("E", 100);
    f.connect(s10, e);
    f.connect(s20, e);
    f.connect(e, g.getEndNode());
    EXPECT_EQ(e->getDelay(), 120);
    // The temporary janitor ends with this statement, so the next line reads the new order. Of the
    // inputs 10 and 20 the slower stays, and 20 + 100 is still 120.
    f.graph->getJanitor()->removeEdge(s10, e);
    EXPECT_EQ(e->getDelay(), 120);
    EXPECT_EQ(g.getProcessDelay(), 120);
}

TEST(GraphOrder, terminatorTakesTheLargestOutputDelay)
{
    GraphFixture f(1, 4);
    auto& g = *f.graph;
    auto a = f.add("A", 64);
    auto b = f.add("B", 128);
    f.connect(g.getStartNode(), a);
    f.connect(a, g.getOutputNode(0));
    EXPECT_EQ(g.getProcessDelay(), 64);
    f.connect(g.getStartNode(), b);
    f.connect(b, g.getOutputNode(1));
    // Each output keeps the delay of its own path, 64 and 128, and the process delay is the larger
    // of them.
    EXPECT_EQ(g.getOutputNode(0)->getDelay(), 64);
    EXPECT_EQ(g.getProcessDelay(), 128);
    EXPECT_FALSE(g.getOutputNode(2)->isActive());
}

TEST(GraphOrder, newBlockSizeResizesBlocksAndStreams)
{
    GraphFixture f;
    auto& g = *f.graph;
    auto a = f.add("A", 32);
    f.connect(g.getStartNode(), a);
    f.connect(a, g.getEndNode());
    f.host->setBlockSize(256);
    {
        auto janitor = g.getJanitor();
        // A new value at the host does not reach the nodes by itself. The resize is done when this
        // transaction ends, so the checks stand after the scope.
        janitor->updateHostSettings();
    }
    EXPECT_EQ(g.getPreparedBlockSize(), 256);
    EXPECT_EQ(a->getOwnFrames().getLength(), 256);
    // The stream has to span one new block and the 32 samples held back, 288 in all. One still
    // sized for the old block would give 64 + 32 = 96.
    EXPECT_EQ(g.getEndNode()->getDCStream().getBlockLength() + g.getEndNode()->getDCStream().getDelay(), 256 + 32);
}

TEST(GraphEdit, connectRefusesDuplicatesForeignNodesAndCycles)
{
    GraphFixture f;
    auto& g = *f.graph;
    auto a = f.add("A");
    auto b = f.add("B");
    auto c = f.add("C");
    auto stranger = LatencyNode::create("stranger");
    EXPECT_EQ(f.connect(a, b), 0);
    EXPECT_EQ(f.connect(a, b), 1);
    // There is one spare copy per edge. A refused duplicate must not raise the count, because
    // removing the edge lowers it only once.
    EXPECT_EQ(a->getNumFrameCopies(), 1);
    EXPECT_EQ(f.connect(a, stranger), 1);
    EXPECT_EQ(f.connect(nullptr, a), 1);
    EXPECT_EQ(f.connect(b, c), 0);

    // Cycles anywhere (here among nodes that feed no output), and a node to itself.
    const auto edgesBefore = edgeList(g);
    const int copiesC = c->getNumFrameCopies();
    const int copiesA = a->getNumFrameCopies();
    {
        auto janitor = g.getJanitor();
        // With a to b to c in place, an edge from c to a closes a loop, and a to a is a loop of
        // one node. A refusal has to leave no trace, hence the comparison of edges and copy counts
        // with those noted before.
        EXPECT_EQ(janitor->connect(c, a), 1);
        EXPECT_EQ(janitor->connect(a, a), 1);
    }
    EXPECT_EQ(edgeList(g), edgesBefore);
    EXPECT_EQ(c->getNumFrameCopies(), copiesC);
    EXPECT_EQ(a->getNumFrameCopies(), copiesA);
    EXPECT_FALSE(g.hasCycle());
}

TEST(GraphEdit, removeEdgeLowersSpareBlocksNeverBelowZero)
{
    GraphFixture f;
    auto a = f.add("A");
    auto b = f.add("B");
    f.connect(a, b);
    auto janitor = f.graph->getJanitor();
    // Direction matters: only a to b exists, so the reverse is refused.
    EXPECT_EQ(janitor->removeEdge(b, a), 1);
    EXPECT_EQ(janitor->removeEdge(a, b), 0);
    EXPECT_EQ(a->getNumFrameCopies(), 0);
    janitor->connect(a, b);
    // Sets the count to 0 while the edge still exists, so that plain subtraction on removal would
    // give -1.
    a->setNumFrameCopies(0);
    EXPECT_EQ(janitor->removeEdge(a, b), 0);
    EXPECT_EQ(a->getNumFrameCopies(), 0);
}

TEST(GraphEdit, addingAndRemovingAnAdapter)
{
    GraphFixture f;
    auto& g = *f.graph;
    auto adapter = DelayAdapter::create(f.host, 2, 1);
    const auto before = boost::num_vertices(g.getNodeGraph());
    const auto edgesBefore = boost::num_edges(g.getNodeGraph());
    auto janitor = g.getJanitor();
    EXPECT_EQ(janitor->addProcessAdapter(adapter), 0);
    EXPECT_EQ(janitor->addProcessAdapter(adapter), 1);
    // The adapter brings four vertices, in this order: its own node, two inputs, one output. Three
    // edges join them, one for each input and one for the output.
    ASSERT_EQ(boost::num_vertices(g.getNodeGraph()), before + 4);
    EXPECT_EQ(adapter->getAdapterNode()->getVertexIndex(), static_cast<int>(before));
    EXPECT_EQ(adapter->getInputNode(0)->getVertexIndex(), static_cast<int>(before + 1));
    EXPECT_EQ(adapter->getInputNode(1)->getVertexIndex(), static_cast<int>(before + 2));
    EXPECT_EQ(adapter->getOutputNode(0)->getVertexIndex(), static_cast<int>(before + 3));
    EXPECT_EQ(boost::num_edges(g.getNodeGraph()), edgesBefore + 3);

    GraphFixture other;
    // Adding an adapter twice to its own graph returns 1, but a second graph must not get it at
    // all and throws.
    EXPECT_THROW(other.graph->getJanitor()->addProcessAdapter(adapter), ::com::qebError::OwnerLock);

    // The test still holds its janitor here. On the same thread the fixture gets that same
    // transaction, so this does not wait for itself.
    auto a = f.add("A");
    janitor->connect(g.getStartNode(), adapter->getInputNode(0));
    janitor->connect(adapter->getOutputNode(0), a);
    janitor->connect(a, g.getEndNode());
    EXPECT_EQ(janitor->removeProcessAdapter(adapter), 0);
    EXPECT_EQ(janitor->removeProcessAdapter(adapter), 1);
    EXPECT_EQ(boost::num_vertices(g.getNodeGraph()), before + 1);
    // A stood behind the adapter's four vertices, at before + 4, and moves down to before, so its
    // stored index must have changed too.
    expectIndicesArePositions(g);
    EXPECT_FALSE(adapter->isOwned());
    EXPECT_FALSE(adapter->getInputNode(0)->isOwned());
    EXPECT_EQ(other.graph->getJanitor()->addProcessAdapter(adapter), 0);
}

TEST(GraphOwnership, takeAndRelease)
{
    GraphFixture f;
    GraphFixture other;
    auto node = LatencyNode::create("n");
    auto& g = *f.graph;
    EXPECT_FALSE(g.takeOwnership(nullptr));
    EXPECT_TRUE(g.takeOwnership(node));
    EXPECT_FALSE(g.takeOwnership(node));
    // A second entry would survive the release below and keep the graph listed as owner.
    EXPECT_EQ(std::count(g.getOwnedObjects().begin(), g.getOwnedObjects().end(), node), 1);
    try {
        other.graph->takeOwnership(node);
        FAIL() << "no OwnerLock";
    } catch (const ::com::qebError::OwnerLock& e) {
        EXPECT_EQ(e.getMessage(), "Object owned by another Graph.");
        EXPECT_EQ(e.getSourceFile(), "processing/Graph");
    }
    EXPECT_TRUE(g.isOwned(node.get()));
    // Only the owner can release: another graph gets false and the node stays where it is.
    EXPECT_FALSE(other.graph->releaseOwnership(node));
    EXPECT_TRUE(g.releaseOwnership(node));
    EXPECT_FALSE(node->isOwned());
    EXPECT_TRUE(other.graph->takeOwnership(node));
}

TEST(GraphHostSettings, refusedValuesNameThemselves)
{
    struct Case {
        std::int32_t blockSize;
        float sampleRate;
        std::string message;
    };
    // Each case breaks one setting and keeps the other valid, so the message has to name the right
    // one. The value -22050.5 is exact in a float and prints without a rounding tail.
    const Case cases[] = {{0, 48000.0f, "Invalid blockSize: 0"},
                          {-5, 48000.0f, "Invalid blockSize: -5"},
                          {512, 0.0f, "Invalid sampleRate: 0"},
                          {512, -22050.5f, "Invalid sampleRate: -22050.5"}};
    for (const auto& c : cases) {
        GraphFixture f;
        // The bad value is set after the fixture has made its graph, so it is first met by
        // updateHostSettings.
        f.host->setBlockSize(c.blockSize);
        f.host->setSampleRate(c.sampleRate);
        auto janitor = f.graph->getJanitor();
        try {
            janitor->updateHostSettings();
            ADD_FAILURE() << c.message;
        } catch (const ::com::qebError::QEBError& e) {
            EXPECT_EQ(e.getMessage(), c.message);
        }
        // A refused update must not mark the transaction as changed. The janitor is declared
        // outside the try block so that it can still be asked.
        EXPECT_FALSE(janitor->isChanged());
    }
}

TEST(GraphHostSettings, markedTransactionRunsEveryHookOnceBeforeTheReorder)
{
    GraphFixture f;
    auto first = DelayAdapter::create(f.host);
    auto second = DelayAdapter::create(f.host);
    {
        auto janitor = f.graph->getJanitor();
        janitor->addProcessAdapter(first);
        janitor->addProcessAdapter(second);
    }
    EXPECT_EQ(first->getHostSettingsCalls(), 0);
    f.host->setBlockSize(128);
    {
        auto janitor = f.graph->getJanitor();
        janitor->updateHostSettings();
        f.graph->getJanitor()->updateHostSettings();  // the same transaction
    }
    // Hooks run when the transaction ends, so two requests inside it give one call per adapter,
    // not two.
    EXPECT_EQ(first->getHostSettingsCalls(), 1);
    EXPECT_EQ(second->getHostSettingsCalls(), 1);
    EXPECT_EQ(f.graph->getPreparedBlockSize(), 128);
}

TEST(GraphHostSettings, hostInformationGone)
{
    auto host = std::make_shared<FakeHostInfo>();
    auto graph = Graph::create(host, 1, 1);
    // This drops the last strong reference: the graph does not keep the host alive and has to
    // notice that it is gone.
    host.reset();
    try {
        graph->getSampleRate();
        FAIL();
    } catch (const vardun::com::exceptions::IllegalStateException& e) {
        EXPECT_STREQ(e.what(), "Hostinfo == NULL");
        EXPECT_EQ(e.getLine(), "333");
    }
    EXPECT_THROW(graph->getBlockSize(), vardun::com::exceptions::IllegalStateException);
    // A transaction whose reorder fails still ends and frees the graph lock.
    testing::internal::CaptureStderr();
    // The janitor is released at once, and the reorder at its end fails for lack of a host. The
    // error goes to stderr instead of reaching the caller as an exception.
    graph->getJanitor();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Hostinfo == NULL"), std::string::npos);
    EXPECT_FALSE(graph->getGraphLock().isLocked());
}

}  // namespace
