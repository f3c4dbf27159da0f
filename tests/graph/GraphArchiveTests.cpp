#include <gtest/gtest.h>

#include <sstream>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "graph/GraphTestSupport.h"
#include "processing/ProcessAdapterNode.h"
#include "processing/parameter/Parameter.h"
#include "support/DelayAdapter.h"

namespace corvane::test {

class ArchiveHost : public FakeHostInfo {
public:
    ArchiveHost() = default;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar & boost::serialization::base_object<kel::processing::IHostInfo>(*this);
    }
};

}  // namespace corvane::test

namespace {

using namespace corvane::test;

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
        boost::archive::text_oarchive ar(out);
        registerTypes(ar);
        ar << host;
        ar << graph;
    }
    return out.str();
}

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

}  // namespace
