/*
 * Writes graphs to Boost text archives, reads them back and checks that the copies match and still
 * work. The helpers register the same types on both sides and keep the host alive next to the
 * graph, and the tests build a graph through its janitor, turn it into text and compare or edit
 * that text. Two tests alter the text itself, to pass a record off as version 1 or to damage it.
 * The last test does without a graph and reads a list of connections into a connection set.
 */
#include <gtest/gtest.h>

#include <list>
#include <sstream>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "graph/GraphTestSupport.h"
#include "processing/graph/GraphIdleHandler.h"
#include "processing/node/ProcessAdapterNode.h"
#include "processing/parameter/Parameter.h"
#include "processing/parameter/ParameterConnection.h"
#include <boost/serialization/list.hpp>
#include "support/DelayAdapter.h"

namespace corvane::test {

// A host that can be archived through a pointer to IHostInfo. Only the IHostInfo base is written,
// so whatever state FakeHostInfo has is not carried over.
class ArchiveHost : public FakeHostInfo {
public:
    // Boost default-constructs the object when it loads one through a pointer.
    ArchiveHost() = default;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        // base_object also tells Boost how the two classes are related, which it needs to load an
        // ArchiveHost into a pointer to IHostInfo.
        ar & boost::serialization::base_object<kel::processing::IHostInfo>(*this);
    }
};

}  // namespace corvane::test

namespace {

using namespace corvane::test;

// Boost numbers classes from 0 in the order of registration, so writer and reader must both come
// through here. The tests below rely on the order too: StartNode is the sixth type and gets number
// 5, EndNode gets 6 and NOPNode 2. Inserting or moving a line changes those numbers in the
// expected texts.
template <class Archive>
void registerTypes(Archive& ar)
{
    ar.template register_type<ArchiveHost>();
    ar.template register_type<processing::parameter::Parameter>();
    ar.template register_type<processing::NOPNode>();
    ar.template register_type<processing::ProcessAdapter::OutputNode>();
    ar.template register_type<processing::ProcessAdapter::InputNode>();
    ar.template register_type<processing::StartNode>();
    ar.template register_type<processing::EndNode>();
    ar.template register_type<processing::ProcessAdapterNode>();
    ar.template register_type<DelayAdapter>();
}

std::string write(const std::shared_ptr<kel::processing::IHostInfo>& host, const std::shared_ptr<processing::Graph>& graph)
{
    std::ostringstream out;
    {
        // The archive finishes its output in its destructor, so it must be gone before the text is
        // taken.
        boost::archive::text_oarchive ar(out);
        registerTypes(ar);
        // The host goes first, in the order readGraph takes it back.
        ar << host;
        ar << graph;
    }
    return out.str();
}

// Members are destroyed in reverse order, so the graph goes before its host.
struct Read {
    std::shared_ptr<kel::processing::IHostInfo> host;  // the graph holds it weakly
    std::shared_ptr<processing::Graph> graph;
};

Read readGraph(const std::string& text)
{
    std::istringstream in(text);
    boost::archive::text_iarchive ar(in);
    registerTypes(ar);
    Read read;
    ar >> read.host;
    ar >> read.graph;
    return read;
}

TEST(GraphArchive, writtenAndReadBackGivesTheSameText)
{
    auto host = std::make_shared<ArchiveHost>();
    auto graph = processing::Graph::create(host, 1, 2);
    auto adapter = DelayAdapter::create(host, 1, 1, 32);
    {
        auto janitor = graph->getJanitor();
        janitor->addProcessAdapter(adapter);
        janitor->connect(graph->getStartNode(), adapter->getInputNode(0));
        janitor->connect(adapter->getOutputNode(0), graph->getEndNode());
    }
    const std::string first = write(host, graph);
    auto read = readGraph(first);
    EXPECT_TRUE(write(read.host, read.graph) == first);  // texts of 100 kB: compared, not printed
}

/// The graph record's class information: class number 12 in this registration, tracked, version 2.
constexpr const char* kGraphClassInfo = " 12 1 2\n";

// Changes only the version number, for example to " 12 1 1\n"; the contents of the record stay as
// written. If the class information is not found, replace throws and the test fails there.
std::string withGraphVersion(std::string text, int version)
{
    const auto at = text.find(kGraphClassInfo);
    EXPECT_NE(at, std::string::npos);
    text.replace(at, std::string(kGraphClassInfo).size(), " 12 1 " + std::to_string(version) + "\n");
    return text;
}

TEST(GraphArchive, readGraphIsRunnableWithItsIndicesAndSharedNodes)
{
    auto host = std::make_shared<ArchiveHost>();
    auto graph = processing::Graph::create(host, 1, 1);
    auto adapter = DelayAdapter::create(host, 1, 1, 32);
    auto b = DelayAdapter::create(host, 1, 1, 0);
    {
        auto janitor = graph->getJanitor();
        for (const auto& a : {adapter, b}) {
            janitor->addProcessAdapter(a);
            janitor->connect(graph->getStartNode(), a->getInputNode(0));
            janitor->connect(a->getOutputNode(0), graph->getEndNode());
        }
        // Of the two adapters only the one with a delay of 32 stays connected, hence the process
        // delay of 32 expected below.
        janitor->removeProcessAdapter(b);  // leaves a gap in the vertex numbering to close
    }
    auto read = readGraph(write(host, graph));
    const auto& g = read.graph->getNodeGraph();
    ASSERT_EQ(boost::num_vertices(g), boost::num_vertices(graph->getNodeGraph()));
    // Each node must know its own place in the graph just read, since code that holds a node finds
    // its vertex by this index.
    for (auto [it, end] = boost::vertices(g); it != end; ++it)
        EXPECT_EQ(boost::get(processing::bgl::processor_node_t(), g, *it)->getVertexIndex(), static_cast<int>(*it));
    EXPECT_EQ(read.graph->getProcessDelay(), 32);
    EXPECT_EQ(read.graph->getProcessingOrder().size(), graph->getProcessingOrder().size());

    // The adapter read back is the object the vertices hold, and it is registered again.
    std::shared_ptr<DelayAdapter> readAdapter;
    for (const auto& object : read.graph->getOwnedObjects())
        if (auto a = std::dynamic_pointer_cast<DelayAdapter>(object))
            readAdapter = a;
    ASSERT_NE(readAdapter, nullptr);
    const auto vertex = static_cast<std::size_t>(readAdapter->getAdapterNode()->getVertexIndex());
    EXPECT_EQ(boost::get(processing::bgl::processor_node_t(), g, vertex), readAdapter->getAdapterNode());
    const auto pending = read.graph->getIdleHandler()->getNumPending();  // the delay notice of reading
    // 64 differs from the 32 that was read, so exactly one more notice shows that the graph read
    // back listens to its adapter.
    readAdapter->setLatency(64);
    EXPECT_EQ(read.graph->getIdleHandler()->getNumPending(), pending + 1);
}

TEST(GraphArchive, aVersionOneRecordGetsItsTerminator)
{
    auto host = std::make_shared<ArchiveHost>();
    auto graph = processing::Graph::create(host, 1, 1);
    {
        // What an old record held: no terminator among the vertices and the owned objects.
        auto janitor = graph->getJanitor();
        janitor->removeNode(graph->getTerminatorNode());
        janitor->releaseOwnership(graph->getTerminatorNode());
    }
    // The writer always stamps version 2, so the text is relabelled to make the reader take its
    // path for old records.
    auto read = readGraph(withGraphVersion(write(host, graph), 1));
    const auto& terminator = read.graph->getTerminatorNode();
    EXPECT_EQ(terminator->getName(), "terminatior");
    // The start and end nodes hold vertices 0 and 1, so the added terminator comes third.
    EXPECT_EQ(terminator->getVertexIndex(), 2);
    const auto& g = read.graph->getNodeGraph();
    // Asserted first, because the next line dereferences the first incoming edge. That edge must
    // come from vertex 1, the end node.
    ASSERT_EQ(boost::in_degree(2, g), 1u);
    EXPECT_EQ(boost::source(*boost::in_edges(2, g).first, g), 1u);
    EXPECT_EQ(read.graph->getNumInputs(), 1);
    EXPECT_EQ(read.graph->getNumOutputs(), 1);

    // Written again it is a full version-2 record that reads back unchanged.
    const auto again = write(read.host, read.graph);
    EXPECT_NE(again.find(kGraphClassInfo), std::string::npos);
    auto third = readGraph(again);
    EXPECT_TRUE(write(third.host, third.graph) == again);
}

TEST(GraphArchive, aDamagedArchiveIsRefused)
{
    auto host = std::make_shared<ArchiveHost>();
    auto graph = processing::Graph::create(host, 1, 1);
    const std::string good = write(host, graph);
    // The node graph of this record: 3 vertices, 1 edge; the vertices hold the start node (class 5,
    // object 2), the end node (6, 5) and the terminator (2, 8); the edge runs from 1 to 2.
    const std::string nodeGraph = " 3 1 0 0 0 1 5 2 0 0 6 5 2 8 1 2 ";
    // Without this text the replacements below would throw outside the expectations.
    ASSERT_NE(good.find(nodeGraph), std::string::npos);
    // Each entry changes one thing: with 3 vertices the valid edge ends are 0 to 2, so 7 and -1
    // are out of range. In the missing node, the single -1 is Boost's mark for a null pointer and
    // replaces the terminator's class and object numbers.
    const std::pair<const char*, std::string> damages[] = {
        {"edge past the vertices", " 3 1 0 0 0 1 5 2 0 0 6 5 2 8 1 7 "},
        {"negative edge end", " 3 1 0 0 0 1 5 2 0 0 6 5 2 8 -1 2 "},
        {"an edge to itself", " 3 1 0 0 0 1 5 2 0 0 6 5 2 8 1 1 "},
        {"a missing node", " 3 1 0 0 0 1 5 2 0 0 6 5 -1 1 2 "},
        {"start and end swapped", " 3 1 0 0 0 1 6 5 0 0 5 2 2 8 1 2 "},
        {"absurd vertex count", " 2000000000 1 0 0 0 1 5 2 0 0 6 5 2 8 1 2 "},
        {"negative edge count", " 3 -1 0 0 0 1 5 2 0 0 6 5 2 8 1 2 "},
    };
    for (const auto& [what, damaged] : damages) {
        // A fresh copy each time, so the damages do not add up.
        std::string text = good;
        text.replace(text.find(nodeGraph), nodeGraph.size(), damaged);
        EXPECT_ANY_THROW(readGraph(text)) << what;
    }
    EXPECT_ANY_THROW(readGraph(good.substr(0, good.size() / 2))) << "cut short";
    // The untouched text still reads, so the refusals above come from the damage.
    EXPECT_NO_THROW(readGraph(good));
}

/// Writes a list of connections where a graph writes its connection set.
struct ConnectionList {
    std::list<std::shared_ptr<processing::parameter::ParameterConnection>> connections;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        // A list keeps both directions of a pair, which the set refuses to hold, so it can produce
        // a record with duplicates. The set can read it only while both have the same layout in
        // the archive.
        ar & connections;
    }
};

TEST(GraphArchive, connectionsBetweenTheSameTwoParametersAreReadOnce)
{
    auto a = processing::parameter::Parameter::create(0);
    auto b = processing::parameter::Parameter::create(1);
    // Reading creates new parameter objects, so the names are what tells them apart afterwards.
    a->setName("A");
    b->setName("B");
    ConnectionList list;
    list.connections.push_back(processing::parameter::ParameterConnection::create(a, b));
    list.connections.push_back(processing::parameter::ParameterConnection::create(b, a));
    std::ostringstream out;
    {
        boost::archive::text_oarchive ar(out);
        ar << list;
    }
    processing::parameter::ParameterConnectionSet set;
    std::istringstream in(out.str());
    {
        boost::archive::text_iarchive ar(in);
        ar >> set;
    }
    ASSERT_EQ(set.size(), 1u);
    // Of A to B and B to A, the one read first is kept.
    set.forEach([](const auto& connection) { EXPECT_EQ(connection->getSource()->getName(), "A"); });

    // The running set keeps one connection per pair as well, whatever its direction.
    processing::parameter::ParameterConnectionSet running;
    EXPECT_TRUE(running.insert(processing::parameter::ParameterConnection::create(a, b)));
    EXPECT_FALSE(running.insert(processing::parameter::ParameterConnection::create(b, a)));
    // Inserted as a to b, yet found when asked for as b to a.
    EXPECT_NE(running.find(b.get(), a.get()), nullptr);
}

}  // namespace
