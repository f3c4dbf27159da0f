// Chunks as older writers made them: the oldest (the host information record at class version 0,
// the older class numbers, the view part, and no script data), and those of versions 1 to 3 written
// before the circuit component classes came ahead of the view-model map (the map straight after the
// graph). Written here with their own registration orders.

#include <gtest/gtest.h>

#include <sstream>

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/version.hpp>

#include "gui/ViewModelMap.h"
#include "processing/concreteAdapter/ADSRTrigger.h"
#include "processing/concreteAdapter/DCTester.h"
#include "processing/concreteAdapter/MidiProcessor.h"
#include "processing/concreteAdapter/Pan.h"
#include "processing/concreteAdapter/PeakTracker.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/concreteAdapter/switches/FixTimeValue.h"
#include "processing/concreteAdapter/switches/InputStep.h"
#include "processing/concreteAdapter/switches/InputSwitch.h"
#include "processing/concreteAdapter/switches/OutputStep.h"
#include "processing/concreteAdapter/switches/OutputSwitch.h"
#include "processing/concreteAdapter/switches/SyncTranslator.h"
#include "processing/dspTools/FadeValueImpl.h"
#include "processing/dspTools/Tweens.h"
#include "processing/graph/EndNode.h"
#include "processing/graph/Graph.h"
#include "processing/graph/GraphJanitor.h"
#include "processing/graph/StartNode.h"
#include "processing/model/NodeConnection.h"
#include "processing/model/ParameterAdapter.h"
#include "processing/model/ParameterConnection.h"
#include "processing/model/PluginAdapter.h"
#include "processing/model/ProcessorAdapter.h"
#include "processing/node/NOPNode.h"
#include "processing/node/ProcessAdapterNode.h"
#include "processing/parameter/ExpConnection.h"
#include "processing/parameter/InverseConnection.h"
#include "processing/parameter/LogConnection.h"
#include "processing/parameter/MinMaxConnection.h"
#include "processing/parameter/MultiplierConnection.h"
#include "processing/parameter/OffsetConnection.h"
#include "processing/parameter/Parameter.h"
#include "state/StateRig.h"
#include "support/FakeHostInfo.h"
#include "support/OlderChunkWriter.h"
#include "support/ScriptedDialogs.h"

namespace corvane::test {

// The oldest writer's host information record: the empty base, class version 0.
class OldHost : public FakeHostInfo {
public:
    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        archive & boost::serialization::base_object<kel::processing::IHostInfo>(*this);
    }
};

// A host information record of a later writer: the empty base, at the state's version.
template <int Version>
class HostAtVersion : public FakeHostInfo {
public:
    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        archive & boost::serialization::base_object<kel::processing::IHostInfo>(*this);
    }
};

}  // namespace corvane::test

BOOST_CLASS_VERSION(corvane::test::OldHost, 0)
BOOST_CLASS_VERSION(corvane::test::HostAtVersion<1>, 1)
BOOST_CLASS_VERSION(corvane::test::HostAtVersion<2>, 2)
BOOST_CLASS_VERSION(corvane::test::HostAtVersion<3>, 3)

namespace {

using namespace corvane::test;
namespace pp = ::processing;

/// The input through a Volume at 0.25 to the output.
std::shared_ptr<pp::Graph> volumeGraph(const std::shared_ptr<kel::processing::IHostInfo>& host)
{
    auto graph = pp::Graph::create(host, 1, 1);
    auto volume = pp::makeObject<pp::Volume>(host, 0.25f);
    {
        auto janitor = graph->getJanitor();
        janitor->addProcessAdapter(volume);
        janitor->connect(graph->getStartNode(), volume->getInputNode(0));
        janitor->connect(volume->getOutputNode(0), graph->getEndNode());
    }
    return graph;
}

std::string olderChunk()
{
    auto host = std::make_shared<OldHost>();
    return writeOlderChunk<OldSlot<15>>(host, volumeGraph(host));
}

template <int Version>
std::string chunkWithMapAfterGraph(const std::vector<std::pair<std::string, std::string>>& scriptData)
{
    auto host = std::make_shared<HostAtVersion<Version>>();
    return writeChunkWithMapAfterGraph(host, volumeGraph(host), Version, scriptData);
}

/// The one Volume of the plug-in's graph is at 0.25 and the constant input comes out at that volume.
void expectTheVolumeCircuit(kel::processing::CorvanePlug& plug)
{
    int volumes = 0;
    for (const auto& object : plug.getGraph()->getOwnedObjects())
        if (auto volume = std::dynamic_pointer_cast<pp::Volume>(object)) {
            ++volumes;
            EXPECT_FLOAT_EQ(volume->getParameter(0)->getValue(), 0.25f);
        }
    EXPECT_EQ(volumes, 1);
    EXPECT_NEAR(render(plug, 8).back(), 0.125f, 1e-6f);
}

TEST(OlderChunk, aVersionZeroChunkIsReadAgainWithTheOlderTypes)
{
    ScriptedDialogs::Scope dialogs;
    FakeHost fakeHost;
    const std::string chunk = olderChunk();
    auto plug = makeStatePlug();
    ASSERT_EQ(load(*plug, chunk), static_cast<std::int32_t>(chunk.size()));
    EXPECT_TRUE(dialogs->requests().empty());
    expectTheVolumeCircuit(*plug);
    // Written again it is a current chunk, which reads without a retry.
    const std::string current = chunkOf(*plug);
    EXPECT_EQ(current.substr(0, current.find('\n')).back(), '3');
    auto again = makeStatePlug();
    EXPECT_GT(load(*again, current), 0);
}

TEST(OlderChunk, chunksWithTheMapStraightAfterTheGraphLoadWithTheirScriptData)
{
    const std::vector<std::pair<std::string, std::string>> scriptData{{"kept.key", "kept text"}};
    struct Case {
        int version;
        std::string chunk;
    };
    const Case cases[] = {{1, chunkWithMapAfterGraph<1>(scriptData)},
                          {2, chunkWithMapAfterGraph<2>(scriptData)},
                          {3, chunkWithMapAfterGraph<3>(scriptData)}};
    for (const auto& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        ScriptedDialogs::Scope dialogs;
        FakeHost fakeHost;
        auto plug = makeStatePlug();
        ASSERT_EQ(load(*plug, c.chunk), static_cast<std::int32_t>(c.chunk.size()))
            << (dialogs->requests().empty() ? std::string() : dialogs->requests().front().text);
        EXPECT_TRUE(dialogs->requests().empty());
        expectTheVolumeCircuit(*plug);
        // What follows the map was read in its place: the scripts' data came back.
        std::vector<std::string> texts;
        plug->getScriptData()->getData("kept.key", texts);
        EXPECT_EQ(texts, std::vector<std::string>{"kept text"});
        EXPECT_EQ(plug->getViewModelMap()->size(), 0u);
        // Written again it is a current chunk.
        auto again = makeStatePlug();
        EXPECT_GT(load(*again, chunkOf(*plug)), 0);
    }
}

}  // namespace
